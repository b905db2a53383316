// Reads back the words of a printed PDF with pdftotext -bbox.
#include "PdfReader.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <regex>

namespace testpdf {

namespace {

// Runs pdftotext, picks page starts and words out of its output in order, and converts their boxes
// from points to 300 dpi units, about 4.17 to a point. Problems are reported as test failures, and
// the caller still gets a result.
constexpr double unitsPerPoint = 300.0 / 72.0;

// Error output is merged in, so that a failure in readWords can show what pdftotext complained
// about.
std::string runPdfToText(const std::string& path) {
    const std::string command = "pdftotext -bbox '" + path + "' - 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) {
        ADD_FAILURE() << "cannot run pdftotext";
        return {};
    }
    std::string output;
    char buffer[4096];
    std::size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0) {
        output.append(buffer, read);
    }
    return output;
}

} // namespace

std::vector<Page> readWords(const std::string& path, int margin) {
    const std::string html = runPdfToText(path);
    // The page alternative has no groups, so an unmatched group 1 tells a page start from a word.
    static const std::regex item(
        R"re(<page |<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="[0-9.]+" yMax="([0-9.]+)">([^<]*)</word>)re");
    std::vector<Page> pages;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), item);
         it != std::sregex_iterator(); ++it) {
        const std::smatch& match = *it;
        if (!match[1].matched) {
            pages.emplace_back();
            continue;
        }
        if (pages.empty()) {
            ADD_FAILURE() << "a word outside any page:\n" << html;
            return {};
        }
        // With a margin of 75, an xMin of 75.6 points becomes 315 - 75 = 240.
        pages.back().push_back({std::stod(match[1]) * unitsPerPoint - margin,
                                std::stod(match[2]) * unitsPerPoint - margin,
                                std::stod(match[3]) * unitsPerPoint - margin, match[4]});
    }
    if (pages.empty()) {
        ADD_FAILURE() << "pdftotext found no page in " << path << ":\n" << html;
    }
    return pages;
}

// The pointer leads into page, so it holds only while that page lives unchanged.
const Word* find(const Page& page, const std::string& text) {
    for (const Word& word : page) {
        if (word.text == text) {
            return &word;
        }
    }
    return nullptr;
}

} // namespace testpdf
