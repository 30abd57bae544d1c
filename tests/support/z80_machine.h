// SPDX-License-Identifier: GPL-3.0-or-later
// A 48K machine's memory map without its ROM, run by the Z80 emulation library: enough to run
// a TAP image's player where the BASIC loader would have put it, and to log what it writes to
// port 0xFE with the T-state of each write. It can share its memory and port with the video
// circuit as the real machine does, which delays the processor while the screen is drawn.
#pragma once

#include <z80ex/z80ex.h>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tonvar::testing {

struct PortWrite {
  uint64_t tState;  // counted from the player's first instruction
  uint8_t value;
};

struct PlayerRun {
  std::vector<PortWrite> writes;
  bool returned = false;           // reached the address the call came from
  int writesWithInterruptsOn = 0;  // an interrupt there would have stretched a pulse
};

// The real machine's video circuit fetches the screen during 128 T-states of each of its 192
// lines (224 T-states a line, the first contended T-state 14335 of a 69888 T-state frame). An
// access to the memory at 0x4000..0x7FFF then waits 6, 5, 4, 3, 2, 1, 0 or 0 T-states by its
// place in each 8, and so does a write to an even port one T-state into its cycle.
// (Ports whose high byte lies in 0x40..0x7F wait more on the real machine; no player here
// uses them. The library reports every operand byte of an instruction at the first's time, so
// code placed in that memory would be timed only roughly; the players run above it.)
class VideoContention {
 public:
  static constexpr uint32_t kFrame = 69888;
  static constexpr uint32_t kFirst = 14335;
  static constexpr uint32_t kLine = 224;
  static constexpr uint32_t kLines = 192;
  static constexpr uint32_t kFetch = 128;

  static unsigned Delay(uint64_t tState) {
    static constexpr std::array<unsigned, 8> kPattern = {6, 5, 4, 3, 2, 1, 0, 0};
    const uint32_t inFrame = static_cast<uint32_t>(tState % kFrame);
    if (inFrame < kFirst || inFrame >= kFirst + kLines * kLine) return 0;
    const uint32_t inLine = (inFrame - kFirst) % kLine;
    return inLine < kFetch ? kPattern[inLine % 8] : 0;
  }
  static bool Contended(uint16_t address) { return address >= 0x4000 && address < 0x8000; }
};

class Z80Machine {
 public:
  // Where the player returns to: the BASIC line that called it, in the ROM's space.
  static constexpr uint16_t kReturnAddress = 0x1234;

  // Without a video circuit every access takes its count; with one, the call begins at the
  // frame's T-state startInFrame.
  Z80Machine() = default;
  explicit Z80Machine(uint32_t startInFrame) : contention_(startInFrame) {}

  // Loads the code block at address and calls it with the stack below address, as after
  // CLEAR address - 1; stops when it returns or after maxTStates.
  PlayerRun Call(std::span<const uint8_t> block, uint16_t address, uint64_t maxTStates) {
    for (size_t i = 0; i < block.size() && address + i < memory_.size(); ++i)
      memory_[address + i] = block[i];
    Z80EX_CONTEXT* cpu = z80ex_create(Read, this, Write, this, ReadPort, this, WritePort, this,
                                      InterruptVector, this);
    uint16_t sp = static_cast<uint16_t>(address - 2);
    memory_[sp] = kReturnAddress & 0xFF;
    memory_[sp + 1] = kReturnAddress >> 8;
    z80ex_set_reg(cpu, regSP, sp);
    z80ex_set_reg(cpu, regPC, address);
    PlayerRun run;
    run_ = &run;
    elapsed_ = 0;
    while (elapsed_ < maxTStates) {
      elapsed_ += static_cast<uint64_t>(z80ex_step(cpu));
      if (z80ex_last_op_type(cpu) == 0 && z80ex_get_reg(cpu, regPC) == kReturnAddress) {
        run.returned = true;
        break;
      }
    }
    z80ex_destroy(cpu);
    run_ = nullptr;
    return run;
  }

  std::array<uint8_t, 65536>& Memory() { return memory_; }

 private:
  // The T-state the running instruction has reached, waits included.
  uint64_t Now(Z80EX_CONTEXT* cpu) const {
    return elapsed_ + static_cast<uint64_t>(z80ex_op_tstate(cpu));
  }
  void Contend(Z80EX_CONTEXT* cpu) {
    if (contention_) z80ex_w_states(cpu, VideoContention::Delay(*contention_ + Now(cpu)));
  }

  static Z80EX_BYTE Read(Z80EX_CONTEXT* cpu, Z80EX_WORD address, int, void* self) {
    auto* machine = static_cast<Z80Machine*>(self);
    if (VideoContention::Contended(address)) machine->Contend(cpu);
    return machine->memory_[address];
  }
  // The ROM's 16 KiB take no writes.
  static void Write(Z80EX_CONTEXT* cpu, Z80EX_WORD address, Z80EX_BYTE value, void* self) {
    auto* machine = static_cast<Z80Machine*>(self);
    if (VideoContention::Contended(address)) machine->Contend(cpu);
    if (address >= 0x4000) machine->memory_[address] = value;
  }
  static Z80EX_BYTE ReadPort(Z80EX_CONTEXT*, Z80EX_WORD, void*) { return 0xFF; }
  // The machine decodes its port by the lowest address bit alone. The library calls this one
  // T-state into the port's cycle, where the video circuit holds the processor; the write is
  // logged after that wait, when the speaker sees it. (The full emulator's debugger logs it
  // before; logged there, the demo song's pulses agreed with its log one for one.)
  static void WritePort(Z80EX_CONTEXT* cpu, Z80EX_WORD port, Z80EX_BYTE value, void* self) {
    auto* machine = static_cast<Z80Machine*>(self);
    if ((port & 1) != 0) return;
    machine->Contend(cpu);
    machine->run_->writes.push_back({machine->Now(cpu), value});
    if (z80ex_get_reg(cpu, regIFF1) != 0) ++machine->run_->writesWithInterruptsOn;
  }
  static Z80EX_BYTE InterruptVector(Z80EX_CONTEXT*, void*) { return 0xFF; }

  std::array<uint8_t, 65536> memory_{};
  std::optional<uint32_t> contention_;
  PlayerRun* run_ = nullptr;
  uint64_t elapsed_ = 0;
};

}  // namespace tonvar::testing
