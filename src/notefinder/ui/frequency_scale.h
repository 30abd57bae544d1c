// SPDX-License-Identifier: GPL-3.0-or-later
// The frequency scale above the spectrum: a mark every 100 Hz, numbered every 200, and the
// chosen note's frequency in red.
#pragma once

#include <QWidget>
#include <cstdint>
#include <optional>

namespace tonvar::notefinder {

class FrequencyScale : public QWidget {
 public:
  explicit FrequencyScale(QWidget* parent);
  // The column of the chosen note, or none.
  void SetMarker(std::optional<int32_t> column);
  std::optional<int32_t> Marker() const { return marker_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::optional<int32_t> marker_;
};

}  // namespace tonvar::notefinder
