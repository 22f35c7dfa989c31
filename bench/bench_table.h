#pragma once
// The rows a benchmark adds to the table of every benchmark (scripts/bench.sh). A benchmark
// prints its own report for people as before; when FLASHCARDS_BENCH_TABLE names a file it also
// writes one line per goal there:  NAME<TAB>OURS<TAB>PEER<TAB>GOAL<TAB>met|MISSED. Figures
// carry their units, and a goal with no peer has "-" there.
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fc::bench {

class Table {
 public:
  Table() {
    const char* path = std::getenv("FLASHCARDS_BENCH_TABLE");
    if (!path || !*path) return;
    file_ = std::fopen(path, "w");
    if (!file_) std::fprintf(stderr, "cannot write the table rows to %s\n", path);
  }
  ~Table() {
    if (file_) std::fclose(file_);
  }
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  void row(const std::string& name, const std::string& ours, const std::string& peer, const std::string& goal,
           bool met) {
    if (file_)
      std::fprintf(file_, "%s\t%s\t%s\t%s\t%s\n", name.c_str(), ours.c_str(), peer.c_str(), goal.c_str(),
                   met ? "met" : "MISSED");
  }

 private:
  std::FILE* file_ = nullptr;
};

// A figure with its unit, in printf's form: Figure("%.1f ms", 12.34) is "12.3 ms".
template <class... Values>
std::string Figure(const char* format, Values... values) {
  char text[64];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

}  // namespace fc::bench
