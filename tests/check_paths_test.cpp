// tihedus --check with its fast path and without it, on whole files: the
// same messages, byte for byte, and the same outcome. The files are lists of
// countries generated from a seed, printed: most of the common shape, some
// with a slip of a kind the check meets (a point for a comma, a line missing
// or more, markup, a reference, an attribute, CR LF, a name that is no
// UTF-8, ...), read through blocks of several sizes, so that countries lie
// across a block's end too, and with several limits on the errors listed.
//
//   check_paths_test [--seed N] [--files N]
//
// Prints the first file the two readings differ on and exits 1, or exits 0.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "check/check.h"
#include "report/input.h"
#include "report/output.h"
#include "report/scan.h"

namespace {

// A stream's file descriptor, by each host's name for the call.
int descriptor(std::FILE* f) {
#ifdef _WIN32
    return _fileno(f);
#else
    return fileno(f);
#endif
}

// One country's five lines, of the common shape.
struct Country {
    std::string line[5];
    std::string text(const std::string& end) const {
        std::string out;
        for (const std::string& l : line) {
            out += l + end;
        }
        return out;
    }
};

Country plain(std::mt19937_64& rng, std::size_t i) {
    static const char* const names[] = {"Albaania",          "Eesti", "T\xC5\xA1\x65hhi", "Soome",
                                        "\xC3\x96sterreich", "Island"};
    Country c;
    c.line[0] = "  <riik>";
    c.line[1] = std::string("    <nimi>") + names[rng() % 6] + " " + std::to_string(i) + "</nimi>";
    c.line[2] = "    <rahvaarv>" + std::to_string(rng() % 1400) + "," + std::to_string(rng() % 10) +
                "</rahvaarv>";
    c.line[3] = "    <pindala>" + std::to_string(1 + rng() % 17000) + "</pindala>";
    c.line[4] = "  </riik>";
    return c;
}

// A country with one slip of kind `kind`, as it goes into the file.
std::string slipped(Country c, unsigned kind, std::mt19937_64& rng) {
    std::string end = "\n";
    switch (kind) {
        case 0:  // a point for the decimal comma
            c.line[2].replace(c.line[2].find(','), 1, ".");
            break;
        case 1:  // a value line missing
            c.line[1 + rng() % 3].clear();
            break;
        case 2:  // an element more on the name's line
            c.line[1] += "<kood>EE</kood>";
            break;
        case 3:  // the country in a comment
            c.line[0] = "  <!--" + c.line[0];
            c.line[4] += "-->";
            break;
        case 4:  // a reference in the name
            c.line[1].insert(c.line[1].find('>') + 1, "A&amp;");
            break;
        case 5:  // an area of 0
            c.line[3] = "    <pindala>0</pindala>";
            break;
        case 6:  // an empty line inside
            c.line[2] = "\n" + c.line[2];
            break;
        case 7:  // CR LF line ends
            end = "\r\n";
            break;
        case 8:  // white space after a value
            c.line[3].insert(c.line[3].find("</"), " \t");
            break;
        case 9:  // a tag in upper case
            c.line[1] = "    <NIMI>Eesti</NIMI>";
            break;
        case 10:  // a population without its comma
            c.line[2] = "    <rahvaarv>12</rahvaarv>";
            break;
        case 11:  // population and area swapped
            std::swap(c.line[2], c.line[3]);
            break;
        case 12:  // a name that is no UTF-8
            c.line[1].insert(c.line[1].find('>') + 1, "\xE9");
            break;
        case 13:  // the country on one line
            c.line[0] += c.line[1] + c.line[2] + c.line[3] + c.line[4];
            c.line[1] = c.line[2] = c.line[3] = c.line[4] = "";
            return c.line[0] + end;
        case 14:  // a unit after the number
            c.line[2].insert(c.line[2].find("</"), " mln");
            break;
        case 15:  // a long name, across small blocks
            c.line[1].insert(c.line[1].find('>') + 1, std::string(300, 'a'));
            break;
        case 16:  // an attribute
            c.line[1].replace(c.line[1].find("<nimi>"), 6, "<nimi xml:lang=\"et\">");
            break;
        case 17:  // an extra line of its own
            c.line[3] += "\n    <pealinn>Tallinn</pealinn>";
            break;
        case 18:  // a population past the world's
            c.line[2] = "    <rahvaarv>9000,0</rahvaarv>";
            break;
        default:  // a control character in the name
            c.line[1].insert(c.line[1].find('>') + 1, "\x01");
            break;
    }
    std::string out;
    for (const std::string& l : c.line) {
        if (!l.empty()) {
            out += l + end;
        }
    }
    return out;
}
constexpr unsigned slipKinds = 20;

std::string generatedFile(std::mt19937_64& rng) {
    std::string file;
    if (rng() % 4 == 0) {
        file += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    }
    file += "<riigid>\n";
    const std::size_t countries = rng() % 40;
    // Now and then no slip at all, or a slip in most countries.
    const unsigned every = rng() % 3 == 0 ? 1000 : 1 + rng() % 6;
    for (std::size_t i = 0; i < countries; ++i) {
        const Country c = plain(rng, i);
        file += rng() % every == 0 ? slipped(c, static_cast<unsigned>(rng() % slipKinds), rng)
                                   : c.text("\n");
    }
    if (rng() % 8 != 0) {
        file += "</riigid>\n";
    }
    return file;
}

// What the check says of `file`, read through blocks of `blockSize`.
struct Said {
    check::Outcome outcome;
    std::string text;
};

Said checked(const std::string& file, std::size_t blockSize, std::size_t maxErrors, bool fast) {
    // In the working folder, which every host lets a test write to.
    std::FILE* data = std::fopen("check_paths_test.data", "w+b");
    std::FILE* said = std::fopen("check_paths_test.said", "w+b");
    if (data == nullptr || said == nullptr) {
        std::printf("check_paths_test.data or .said cannot be written here\n");
        std::exit(1);
    }
    std::fwrite(file.data(), 1, file.size(), data);
    std::fflush(data);
    std::rewind(data);
    std::vector<char> outputBlock((std::size_t{1} << 16) + scan::slack);
    std::vector<char> inputBlock(blockSize + scan::slack);
    Output out(descriptor(said), outputBlock.data(), 1 << 16);
    Input in(descriptor(data), inputBlock.data(), blockSize, out);
    Said result{check::run(in, out, "f.xml", maxErrors, fast), {}};
    if (!out.flush()) {
        std::printf("the output could not be written\n");
        std::exit(1);
    }
    std::rewind(said);
    char piece[4096];
    for (std::size_t n; (n = std::fread(piece, 1, sizeof piece, said)) > 0;) {
        result.text.append(piece, n);
    }
    std::fclose(data);
    std::fclose(said);
    std::remove("check_paths_test.data");
    std::remove("check_paths_test.said");
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    std::uint64_t seed = std::random_device{}();
    std::size_t files = 600;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--seed") {
            seed = std::strtoull(argv[i + 1], nullptr, 10);
        } else if (arg == "--files") {
            files = std::strtoull(argv[i + 1], nullptr, 10);
        }
    }
    std::printf("seed %llu (again: --seed %llu)\n", static_cast<unsigned long long>(seed),
                static_cast<unsigned long long>(seed));
    std::mt19937_64 rng(seed);
    static const std::size_t blockSizes[] = {64, 300, 4096, 1 << 16};
    static const std::size_t limits[] = {0, 0, 1, 3};
    std::size_t faulty = 0;
    for (std::size_t f = 0; f < files; ++f) {
        const std::string file = generatedFile(rng);
        const std::size_t blockSize = blockSizes[rng() % 4];
        const std::size_t maxErrors = limits[rng() % 4];
        const Said general = checked(file, blockSize, maxErrors, false);
        const Said fast = checked(file, blockSize, maxErrors, true);
        faulty += general.outcome == check::Outcome::faulty;
        if (general.outcome != fast.outcome || general.text != fast.text) {
            std::printf(
                "file %zu (blocks of %zu, at most %zu errors) read otherwise with the fast "
                "path:\n%s\n--- general:\n%s--- fast:\n%s",
                f, blockSize, maxErrors, file.c_str(), general.text.c_str(), fast.text.c_str());
            return 1;
        }
    }
    std::printf("%zu files read alike with the fast path and without it, %zu of them faulty\n",
                files, faulty);
    // Both kinds of file must have been met, or the test has tried nothing.
    return faulty != 0 && faulty != files ? 0 : 1;
}
