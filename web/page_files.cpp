/*
 * Hands the page's folder to the common reader, keeping no copy here.
 */
#include "web/page_files.h"

namespace korweb {

// The tests' `dir` ends in a slash, as a path prefix.
kor::GameFiles PageGameFiles(const std::string& dir) { return kor::ReadGameFilesOnce(dir); }

}  // namespace korweb
