/*
 * Collects section titles and figures in the order they are added and prints them as one aligned
 * table. Print goes over the rows twice: first to format the figures, judge their goals and find
 * the column widths, then to write them with the titles in between. Nothing is written until the
 * widths are known.
 */
#include "figure_table.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <iomanip>

namespace tessary::bench {

std::string Format(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

void FigureTable::Section(std::string title) {
  // A row counts as a title only by its text not being empty, so `title` must hold something.
  rows_.push_back(Row{std::move(title), {}});
}

void FigureTable::Add(Figure figure) {
  rows_.push_back(Row{{}, std::move(figure)});
}

void FigureTable::Missing(std::string what, const std::string& reason, std::string goal) {
  // Value and verdict stay unset: the row prints "-", and a goal, if given, counts in the total
  // with "?" for its verdict.
  Figure figure;
  figure.what = std::move(what);
  figure.beside = "(" + reason + ")";
  figure.goal = std::move(goal);
  rows_.push_back(Row{{}, std::move(figure)});
}

void FigureTable::Print(std::ostream& out) const {
  constexpr std::size_t kColumns = 6;
  using Cells = std::array<std::string, kColumns>;
  std::vector<Cells> cells;
  int goals = 0;
  int met = 0;
  for (const Row& row : rows_) {
    if (!row.section.empty()) continue;
    const Figure& f = row.figure;
    std::string verdict;
    if (!f.goal.empty()) {
      ++goals;
      verdict = !f.met ? "?" : *f.met ? "yes" : "NO";
      if (f.met && *f.met) ++met;
    }
    cells.push_back(Cells{f.what, f.value ? Format(*f.value, f.decimals) : "-", f.unit, f.beside,
                          f.goal, verdict});
  }
  const Cells header{"what", "figure", "unit", "beside it", "goal", "met"};
  std::array<std::size_t, kColumns> width{};
  for (std::size_t c = 0; c < kColumns; ++c) width[c] = header[c].size();
  for (const Cells& row : cells) {
    for (std::size_t c = 0; c < kColumns; ++c) width[c] = std::max(width[c], row[c].size());
  }
  const auto printCells = [&](const Cells& row) {
    std::string line;
    // The last column gets no padding, and spaces left by empty cells at the end are taken off
    // below.
    for (std::size_t c = 0; c < kColumns; ++c) {
      std::string cell = row[c];
      const std::size_t pad = width[c] - cell.size();
      // Figures align right, words left.
      if (c == 1)
        cell.insert(0, pad, ' ');
      else if (c + 1 < kColumns)
        cell.append(pad, ' ');
      line += cell;
      if (c + 1 < kColumns) line += "  ";
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out << line << "\n";
  };
  printCells(header);
  // Steps through `cells`, which holds figures only, so it moves on for figure rows alone. Both
  // loops must skip the same rows, or figures would land under the wrong title.
  std::size_t next = 0;
  for (const Row& row : rows_) {
    if (!row.section.empty()) {
      out << "\n" << row.section << "\n";
      continue;
    }
    printCells(cells[next++]);
  }
  out << "\ngoals met: " << met << " of " << goals << "\n";
}

}  // namespace tessary::bench
