// The rows of the program's image manifest (resources/artwork/manifest.tsv,
// named by QIM_ARTWORK_MANIFEST where qim_use_staged_home sets a target up),
// for the tests and benchmarks that walk every shipped image.
#pragma once

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct ArtworkRow {
    std::string kind;   // "skin" or "app"
    std::string group;  // skin group; "-" for app rows
    std::string name;   // as looked up
    int nWidth = 0;     // point size
    int nHeight = 0;
    std::string surface;  // "item/attribute" of the colour set, or "-"
    bool IsApp() const { return kind == "app"; }
    // "item" and "attribute" of the surface; both empty for "-".
    std::string SurfaceItem() const { return surface.substr(0, SurfacePart()); }
    std::string SurfaceAttr() const {
        const size_t n = SurfacePart();
        return n < surface.size() ? surface.substr(n + 1) : std::string();
    }

private:
    size_t SurfacePart() const {
        const size_t n = surface.find('/');
        return n == std::string::npos ? 0 : n;
    }
};

// The rows in file order; false, with the faulty line in *pError, when the
// file cannot be read or a row has not its seven columns and sizes.
inline bool ReadArtworkManifest(const std::string& path, std::vector<ArtworkRow>* pRows,
                                std::string* pError) {
    std::ifstream in(path);
    if (!in) {
        *pError = path + ": cannot be read";
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        std::stringstream columns(line);
        for (std::string field; std::getline(columns, field, '\t');)
            fields.push_back(field);
        ArtworkRow row;
        if (fields.size() == 7) {
            row.kind = fields[0];
            row.group = fields[1];
            row.name = fields[2];
            row.nWidth = std::atoi(fields[3].c_str());
            row.nHeight = std::atoi(fields[4].c_str());
            row.surface = fields[5];
        }
        if (row.nWidth <= 0 || row.nHeight <= 0) {
            *pError = path + ": " + line;
            return false;
        }
        pRows->push_back(row);
    }
    return true;
}
