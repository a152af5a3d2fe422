#pragma once

#include "bench_programs.h"
#include "figure_table.h"

namespace tessary::bench {

// Each adds its section of rows to the table; tessary_bench runs them in turn.

// Idle CPU, bytes written and key latency on the worked example (written beforehand).
void MeasureIdle(const Setup& setup, FigureTable& table);
void MeasureBytes(const Setup& setup, FigureTable& table);
void MeasureLatency(const Setup& setup, FigureTable& table);
// The first screen with a kept index at sizes up to 1 GB, and its memory, beside less.
void MeasureStart(const Setup& setup, FigureTable& table);
// A document piped to the viewer beside less on the same pipe.
void MeasurePipe(const Setup& setup, FigureTable& table);
// Search in the terminal, Enter to its answer, beside grep -ic.
void MeasureSearch(const Setup& setup, FigureTable& table);
// SearchText in-process, beside grep -ic.
void MeasureSearchInProcess(const Setup& setup, FigureTable& table);
// The index build: end to end on a page-dense document, and in-process.
void MeasureIndex(const Setup& setup, FigureTable& table);
void MeasureEncoding(const Setup& setup, FigureTable& table);
void MeasureLookup(const Setup& setup, FigureTable& table);
void MeasureOther(const Setup& setup, FigureTable& table);
// --check of program links and of many pages.
void MeasureChecks(const Setup& setup, FigureTable& table);
// A save shown without a key, and the go-to prompt's completion.
void MeasureAuthorLoop(const Setup& setup, FigureTable& table);

}  // namespace tessary::bench
