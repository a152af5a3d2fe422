/*
 * Collects rows whose figures are already turned into text, and prints them once the widest entry
 * of each column is known.
 */
#include "figure_table.h"

#include <algorithm>
#include <cstdio>
#include <iomanip>

namespace tessary::bench {

// A value of 12.345 with one decimal is kept as "12.3". Text beyond 63 characters would be cut.
void FigureTable::Add(std::string what, double value, std::string unit, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  rows_.push_back(Row{std::move(what), text, std::move(unit)});
}

void FigureTable::Missing(std::string what, std::string reason) {
  // The reason goes in the last column, which is not padded, so a long one leaves the alignment
  // alone.
  std::string unit(1, '(');
  unit.append(reason).push_back(')');
  rows_.push_back(Row{std::move(what), "-", std::move(unit)});
}

void FigureTable::Print(std::ostream& out) const {
  // Both widths start at the length of "figure", so the headings fit even without rows.
  std::size_t whatWidth = 6;
  std::size_t valueWidth = 6;
  for (const Row& row : rows_) {
    whatWidth = std::max(whatWidth, row.what.size());
    valueWidth = std::max(valueWidth, row.value.size());
  }
  out << std::left << std::setw(static_cast<int>(whatWidth)) << "what"
      << "  " << std::right << std::setw(static_cast<int>(valueWidth)) << "figure"
      << "  unit\n";
  for (const Row& row : rows_) {
    out << std::left << std::setw(static_cast<int>(whatWidth)) << row.what << "  " << std::right
        << std::setw(static_cast<int>(valueWidth)) << row.value << "  " << row.unit << "\n";
  }
}

}  // namespace tessary::bench
