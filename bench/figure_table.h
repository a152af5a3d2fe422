#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tessary::bench {

// The benchmark's output: one row per figure, aligned, printed at the end.
class FigureTable {
 public:
  void Add(std::string what, double value, std::string unit, int decimals = 0);
  // A figure that could not be measured, with the reason in place of the value.
  void Missing(std::string what, std::string reason);
  void Print(std::ostream& out) const;

 private:
  struct Row {
    std::string what;
    std::string value;
    std::string unit;
  };
  std::vector<Row> rows_;
};

}  // namespace tessary::bench
