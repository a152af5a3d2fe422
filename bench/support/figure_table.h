#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tessary::bench {

// One measured figure: what it is, its value, what it is compared with, and the
// goal it should reach. A figure without a goal is shown for information.
struct Figure {
  std::string what;
  std::optional<double> value;  // none: not measured (the reason is in `beside`)
  std::string unit;
  int decimals = 0;
  std::string beside;  // the peer's figure or the ratio to it
  std::string goal;    // as text, e.g. "<= 80"
  std::optional<bool> met;
};

// The benchmark's output: figures in sections, aligned, printed at the end, with a
// count of the goals met.
class FigureTable {
 public:
  void Section(std::string title);
  void Add(Figure figure);
  // A figure that could not be measured, with the reason in place of the value.
  void Missing(std::string what, const std::string& reason, std::string goal = {});
  void Print(std::ostream& out) const;

 private:
  struct Row {
    std::string section;  // a section title row when not empty
    Figure figure;
  };
  std::vector<Row> rows_;
};

// A number as text with that many decimals.
std::string Format(double value, int decimals);

}  // namespace tessary::bench
