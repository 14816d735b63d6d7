// parse_bibtex on a generated bibliography of about 5 MB: journal and
// publisher abbreviations, month names, "#" concatenations, nested braces and
// wrapped lines, as real .bib files have them. The file is written to a fresh
// temporary folder, which is removed afterwards. Reports the median, fastest
// and slowest of several runs of the whole command (read, check, parse, map).
//
//   bibtex_parse_bench [runs] [megabytes]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "commands/bibtex/parse_bibtex.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kJournals[] = {"jacm", "cacm", "tcs", "jfp", "toplas", "tocl", "ipl", "sicomp"};
// Paired with kJournals by index, so both arrays must keep the same length and order: index 2
// makes tcs stand for "Theoretical Computer Science".
constexpr const char* kJournalNames[] = {
    "Journal of the {ACM}", "Communications of the {ACM}", "Theoretical Computer Science",
    "Journal of Functional Programming", "{ACM} Transactions on Programming Languages and Systems",
    "{ACM} Transactions on Computational Logic", "Information Processing Letters",
    "{SIAM} Journal on Computing"};
// Written into entries without quotes or braces, and the generated text has no @string for them,
// so the parser meets them as bare names.
constexpr const char* kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                   "jul", "aug", "sep", "oct", "nov", "dec"};
// The double quote in the first name sits inside braces, so it doesn't end the value when the
// @book entries wrap their authors in quotes.
constexpr const char* kSurnames[] = {"M{\\\"u}ller", "Smith", "Garc{\\'\\i}a", "Nakamura", "Okafor",
                                     "Lindqvist", "Dubois", "Kowalski", "Chen", "O'Neil"};
constexpr const char* kGiven[] = {"Anna", "J.", "Pierre", "Li", "Chidi", "Eva", "R. K.", "Maria"};
constexpr const char* kWords[] = {"analysis", "of", "type", "systems", "for", "{DNA}", "computing",
                                  "a", "study", "in", "{B}ayesian", "inference", "with", "graphs",
                                  "efficient", "algorithms", "and", "their", "proofs", "$O(n)$"};

// N is deduced from the array. The distribution includes both of its bounds, hence N - 1; the
// result refers to the array element itself.
template <typename T, std::size_t N>
const T& pick(std::mt19937& random, const T (&items)[N]) {
  return items[std::uniform_int_distribution<std::size_t>(0, N - 1)(random)];
}

// Joins count random words, breaking the line before every ninth word after the first: 60 words
// break at i = 9, 18, 27, 36, 45 and 54, giving seven lines, while nine words or fewer stay on
// one.
std::string words(std::mt19937& random, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (i > 0) text += (i % 9 == 0) ? "\n    " : " ";
    text += pick(random, kWords);
  }
  return text;
}

std::string generate_bibliography(std::size_t target_bytes) {
  // The fixed seed makes repeated runs of one build parse the same text, so their times can be
  // compared.
  std::mt19937 random(20240601);
  std::string text = "% Generated bibliography for the parse benchmark.\n\n";
  for (std::size_t i = 0; i < std::size(kJournals); ++i) {
    text += "@string{" + std::string(kJournals[i]) + " = \"" + kJournalNames[i] + "\"}\n";
  }
  text += "@string{pub = {Example Press}}\n@string{pubaddr = \"Springfield\"}\n";
  text += "@preamble{\"\\newcommand{\\noopsort}[1]{}\"}\n\n";
  // The size is checked only between entries, so the last one is always complete and the text ends
  // at or slightly past the target. n also makes each key unique.
  for (int n = 0; text.size() < target_bytes; ++n) {
    std::string authors;
    const int author_count = 1 + static_cast<int>(random() % 4);
    for (int a = 0; a < author_count; ++a) {
      if (a > 0) authors += " and ";
      authors += std::string(pick(random, kSurnames)) + ", " + pick(random, kGiven);
    }
    const int year = 1970 + static_cast<int>(random() % 55);
    switch (n % 3) {
      // Mixes the value forms in one entry: braced authors, a bare journal abbreviation, a bare
      // number for the volume and a quoted one for the issue. The abstract supplies the long
      // wrapped value.
      case 0:
        text += "@Article{key" + std::to_string(n) + ",\n  author = {" + authors + "},\n  title = {" +
                words(random, 8 + static_cast<int>(random() % 10)) + "},\n  journal = " +
                pick(random, kJournals) + ",\n  volume = " + std::to_string(random() % 60) +
                ",\n  number = \"" + std::to_string(random() % 12) + "\",\n  pages = {" +
                std::to_string(random() % 500) + "--" + std::to_string(500 + random() % 500) +
                "},\n  month = " + pick(random, kMonths) + ",\n  year = " + std::to_string(year) +
                ",\n  doi = {10.1000/" + std::to_string(random()) + "},\n  abstract = {" +
                words(random, 60) + "}\n}\n\n";
        break;
      // Upper-case field names and quoted values. The address joins to "Springfield, USA"; with
      // year 1984 and mar picked, the note joins "Reprinted ", the month and " 1987".
      case 1:
        text += "@book{key" + std::to_string(n) + ",\n  AUTHOR = \"" + authors + "\",\n  TITLE = \"" +
                words(random, 6) + "\",\n  publisher = pub,\n  address = pubaddr # \", USA\",\n" +
                "  edition = \"Second\",\n  year = \"" + std::to_string(year) + "\",\n  note = \"Reprinted \" # " +
                pick(random, kMonths) + " # \" " + std::to_string(year + 3) + "\"\n}\n\n";
        break;
      // The title has a second pair of braces, and booktitle joins a quoted piece to a braced one.
      default:
        text += "@InProceedings{key" + std::to_string(n) + ",\n  author = {" + authors +
                "},\n  title = {{" + words(random, 10) + "}},\n  booktitle = \"Proceedings of the " +
                std::to_string(1 + random() % 40) + "th Symposium on \" # {" + words(random, 4) +
                "},\n  pages = \"" + std::to_string(random() % 300) + "--" +
                std::to_string(300 + random() % 30) + "\",\n  year = " + std::to_string(year) +
                ",\n  month = " + pick(random, kMonths) + "\n}\n\n";
        break;
    }
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  // At least one run, so the median, front and back below always have an element to read.
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
  const std::size_t megabytes = argc > 2 ? static_cast<std::size_t>(std::atoi(argv[2])) : 5;

  std::string folder_template = (std::filesystem::temp_directory_path() / "lumeno-bibbench-XXXXXX").string();
  // mkdtemp replaces the X's in the string's own buffer, so the folder path can only be taken from
  // it after this call.
  if (::mkdtemp(folder_template.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const std::filesystem::path folder = folder_template;
  const std::string path = (folder / "bench.bib").string();
  const std::string text = generate_bibliography(megabytes * 1000 * 1000);
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the first timed run opens it.
  std::ofstream(path, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));

  std::vector<double> millis;
  std::size_t entry_count = 0;
  for (int run = 0; run < runs; ++run) {
    const auto start = Clock::now();
    const auto entries = lumeno::parse_bibtex(path);
    // The clock is read before the result is checked, and entries is destroyed only at the end of
    // the iteration, so freeing it isn't timed.
    millis.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    if (!entries) {
      std::fprintf(stderr, "parse failed: %s\n", entries.error().c_str());
      // This return skips the removal after the loop, so the folder has to go here.
      std::filesystem::remove_all(folder);
      return 1;
    }
    entry_count = entries->size();
  }
  std::filesystem::remove_all(folder);

  // The median, fastest and slowest are read by position. With 11 runs the median is index 5, the
  // sixth time; with an even number it is the upper of the two middle times.
  std::sort(millis.begin(), millis.end());
  std::printf("file: %.2f MB, %zu entries, %d runs\n", static_cast<double>(text.size()) / 1e6,
              entry_count, runs);
  std::printf("| median (ms) | fastest (ms) | slowest (ms) |\n|---:|---:|---:|\n");
  std::printf("| %.1f | %.1f | %.1f |\n", millis[millis.size() / 2], millis.front(), millis.back());
  return 0;
}
