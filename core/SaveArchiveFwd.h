#pragma once
// The names of the save archive's two sides and of a file's outcome, for
// headers that only declare the serialize functions of their classes or
// hand outcomes on; the archive itself is in core/SaveArchive.h, which only
// the files defining those functions include.
namespace cereal {
class PortableBinaryOutputArchive;
}  // namespace cereal

namespace SaveArchive {
// Files are written with cereal's own archive.
using Output = cereal::PortableBinaryOutputArchive;
// The reading side, bounded by its file.
class Input;
// What reading or writing a file came to (core/FileOutcome.h).
class FileOutcome;
}  // namespace SaveArchive
