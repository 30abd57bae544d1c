// SPDX-License-Identifier: GPL-3.0-or-later
// A 48K machine's memory map without its ROM, run by the Z80 emulation library: enough to run
// a TAP image's player where the BASIC loader would have put it, and to log what it writes to
// port 0xFE with the T-state of each write.
#pragma once

#include <z80ex/z80ex.h>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace tonvar::testing {

struct PortWrite {
  uint64_t tState;  // counted from the player's first instruction
  uint8_t value;
};

struct PlayerRun {
  std::vector<PortWrite> writes;
  bool returned = false;  // reached the address the call came from
};

class Z80Machine {
 public:
  // Where the player returns to: the BASIC line that called it, in the ROM's space.
  static constexpr uint16_t kReturnAddress = 0x1234;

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
  static Z80EX_BYTE Read(Z80EX_CONTEXT*, Z80EX_WORD address, int, void* self) {
    return static_cast<Z80Machine*>(self)->memory_[address];
  }
  // The ROM's 16 KiB take no writes.
  static void Write(Z80EX_CONTEXT*, Z80EX_WORD address, Z80EX_BYTE value, void* self) {
    if (address >= 0x4000) static_cast<Z80Machine*>(self)->memory_[address] = value;
  }
  static Z80EX_BYTE ReadPort(Z80EX_CONTEXT*, Z80EX_WORD, void*) { return 0xFF; }
  // The machine decodes its port by the lowest address bit alone.
  static void WritePort(Z80EX_CONTEXT* cpu, Z80EX_WORD port, Z80EX_BYTE value, void* self) {
    auto* machine = static_cast<Z80Machine*>(self);
    if ((port & 1) == 0)
      machine->run_->writes.push_back(
          {machine->elapsed_ + static_cast<uint64_t>(z80ex_op_tstate(cpu)), value});
  }
  static Z80EX_BYTE InterruptVector(Z80EX_CONTEXT*, void*) { return 0xFF; }

  std::array<uint8_t, 65536> memory_{};
  PlayerRun* run_ = nullptr;
  uint64_t elapsed_ = 0;
};

}  // namespace tonvar::testing
