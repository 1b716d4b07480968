// Writes the reader fixtures and the hostile pictures into a folder as the fuzzer's seeds, so
// that no binary picture needs to be kept in the repository.
#include "tests/readers/reader_test_support.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_fuzz_seeds <folder>\n");
        return 2;
    }
    std::vector<ReaderFixture> seeds = ReaderFixtures();
    for (ReaderFixture& hostile : HostilePictures())
        seeds.push_back(std::move(hostile));
    int index = 0;
    for (const ReaderFixture& fixture : seeds) {
        const std::string path = std::string(argv[1]) + "/seed-" + std::to_string(index++);
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr ||
            std::fwrite(fixture.file.data(), 1, fixture.file.size(), file) != fixture.file.size()) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        std::fclose(file);
    }
    return 0;
}
