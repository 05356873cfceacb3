#include "web/page_files.h"

namespace korweb {

kor::GameFiles PageGameFiles(const std::string& dir) {
    kor::GameFiles files = kor::GameFilesIn(dir);
    files.read_only = true;
    return files;
}

}  // namespace korweb
