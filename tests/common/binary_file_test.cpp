// Byte-level file access: zero-filled reads that never change a file, writes
// that lengthen but never shorten, and the errors that stop a program.
#include "common/binary_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>

#include "common/fatal_error.h"
#include "tests/support/battle_files.h"

namespace kor {
namespace {

using test::Bytes;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

TEST(BinaryFile, ReadsBeyondTheEndGiveZerosAndLeaveTheFileAsItIs) {
    TempDir dir;
    WriteBytes(dir / "f.bin", Bytes{'A', 'B', 'C', 'D', 'E'});
    BinaryFile f = OpenBinaryFile((dir / "f.bin").string());

    std::array<unsigned char, 6> straddling;
    // The buffer starts as 0xEE, so zeros found afterwards must have been put there by the read
    // and cannot be left over.
    straddling.fill(0xEE);
    // Offsets 3 to 8 are asked of a file of 5 bytes: two bytes come from the file and four are
    // filled in.
    f.read_at(3, straddling);
    EXPECT_EQ(straddling, (std::array<unsigned char, 6>{'D', 'E', 0, 0, 0, 0}));

    std::array<unsigned char, 4> beyond;
    beyond.fill(0xEE);
    f.read_at(1000, beyond);
    EXPECT_EQ(beyond, (std::array<unsigned char, 4>{}));

    EXPECT_EQ(f.length(), 5);
    f.close();
    EXPECT_EQ(ReadBytes(dir / "f.bin"), (Bytes{'A', 'B', 'C', 'D', 'E'}));
}

TEST(BinaryFile, WritesLengthenTheFileButNeverShortenIt) {
    TempDir dir;
    WriteBytes(dir / "f.bin", Bytes(10, 'x'));
    BinaryFile f = OpenBinaryFile((dir / "f.bin").string());

    const std::array<unsigned char, 3> inside{'a', 'b', 'c'};
    // Offsets 2 to 4 lie inside the 10 bytes, so the length stays 10 and the bytes behind them
    // survive.
    f.write_at(2, inside);
    EXPECT_EQ(f.length(), 10);

    const std::array<unsigned char, 2> past{'y', 'z'};
    // The write starts 4 bytes beyond the end. Offsets 10 to 13 become zeros and the file grows to
    // 16 bytes.
    f.write_at(14, past);
    f.close();

    const Bytes want{'x', 'x', 'a', 'b', 'c', 'x', 'x', 'x', 'x', 'x', 0, 0, 0, 0, 'y', 'z'};
    EXPECT_EQ(ReadBytes(dir / "f.bin"), want);
}

// The length is 0 while the file is open, and the file stays on disk, still empty, after the
// close.
TEST(BinaryFile, OpeningCreatesAMissingFileEmpty) {
    TempDir dir;
    BinaryFile f = OpenBinaryFile((dir / "new.bin").string());
    EXPECT_TRUE(f.is_open());
    EXPECT_EQ(f.length(), 0);
    f.close();
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "new.bin"));
    EXPECT_EQ(std::filesystem::file_size(dir / "new.bin"), 0u);
}

TEST(BinaryFile, ReadOnlyOpeningNeverCreatesOrWrites) {
    TempDir dir;
    try {
        // A read-only open has to report the missing file, where OpenBinaryFile would create it.
        // The empty directory listing below shows that nothing was made.
        OpenReadOnlyFile((dir / "missing.bin").string());
        FAIL() << "opened a missing file";
    } catch (const FatalError& e) {
        EXPECT_EQ(e.message, "Path not found");
    }
    EXPECT_TRUE(test::Entries(dir.path()).empty());

    WriteBytes(dir / "f.bin", Bytes{1, 2});
    BinaryFile f = OpenReadOnlyFile((dir / "f.bin").string());
    const std::array<unsigned char, 1> one{9};
    // The open succeeds; it is the write that throws, and the bytes read back afterwards are the
    // old ones.
    EXPECT_THROW(f.write_at(0, one), FatalError);
    f.close();
    EXPECT_EQ(ReadBytes(dir / "f.bin"), (Bytes{1, 2}));
}

TEST(BinaryFile, ADirectoryOfTheNameStopsTheOpenNamingThePath) {
    TempDir dir;
    std::filesystem::create_directory(dir / "kor.tmp");
    // Both ways of opening must refuse a directory. The name is given in upper case, so the lookup
    // without regard to case has to find kor.tmp first.
    for (bool read_only : {false, true}) {
        try {
            if (read_only)
                OpenReadOnlyFile((dir / "KOR.TMP").string());
            else
                OpenBinaryFile((dir / "KOR.TMP").string());
            FAIL() << "opened a directory";
        } catch (const FatalError& e) {
            // The message must carry the spelling found on disk, kor.tmp, and not the KOR.TMP that
            // was passed in.
            EXPECT_NE(std::string(e.what()).find("kor.tmp"), std::string::npos) << e.what();
        }
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir / "kor.tmp"));
}

// Permission bits do not stop root, so these cases need an ordinary user.
TEST(BinaryFile, WriteProtectionIsReportedAsTheCause) {
    // Root could write to the locked file and the locked directory, so the expected errors would
    // not come.
    if (::geteuid() == 0) GTEST_SKIP() << "permission bits do not apply to root";
    TempDir dir;
    WriteBytes(dir / "locked.bin", Bytes{7, 7});
    std::filesystem::permissions(dir / "locked.bin", std::filesystem::perms::owner_read);
    // A write-protected file is still read; writing to it stops.
    BinaryFile f = OpenBinaryFile((dir / "locked.bin").string());
    std::array<unsigned char, 2> two{};
    f.read_at(0, two);
    EXPECT_EQ(two, (std::array<unsigned char, 2>{7, 7}));
    // The lack of write permission shows up here and not at the open, so programs that only read
    // can use a protected file.
    EXPECT_THROW(f.write_at(0, two), FatalError);
    f.close();

    // A file that cannot be created in a write-protected directory.
    std::filesystem::create_directory(dir / "ro");
    // Read and search permission remain, so the directory can be listed and entered; only creating
    // an entry in it fails. TempDir's destructor adds the permissions back before it removes the
    // tree.
    std::filesystem::permissions(dir / "ro", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    try {
        OpenBinaryFile((dir / "ro" / "new.bin").string());
        FAIL() << "created a file in a write-protected directory";
    } catch (const FatalError& e) {
        // The cause must be the refused permission and not "Path not found", since the directory
        // itself exists.
        EXPECT_EQ(e.message, "Permission denied");
    }
}

}  // namespace
}  // namespace kor
