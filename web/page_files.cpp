#include "web/page_files.h"

#include <memory>

#include "common/binary_file.h"
#include "common/data_dir.h"

namespace korweb {

kor::GameFiles PageGameFiles(const std::string& dir) {
    kor::GameFiles files = kor::GameFilesIn(dir);
    files.read_only = true;
    files.kept = std::make_shared<kor::KeptGameFiles>();
    for (const char* name : {kor::kFontFileName, kor::kPictureFileName, kor::kBeamSpecFileName, kor::kTorpSpecFileName})
        files.kept->emplace(name, kor::OpenReadOnlyOrAbsent(files.PathOf(name)));
    files.scratch = kor::ScratchFile::KeptOpen();
    return files;
}

}  // namespace korweb
