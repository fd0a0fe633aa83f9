#include "input/archive.h"

#include <lhasa.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <memory>

#include "text/cp932.h"
#include "text/file_system.h"

namespace orvane {
namespace {

// The method field of an LZH member header, as the archivers of the LH, LArc and PMarc families
// write it: "-lh?-", "-lz4-", "-lz5-", "-lzs-", "-pm?-". "-pms-" marks a PMarc self-extractor.
bool BeginsWithMemberHeader(const char (&head)[7]) {
  if (head[2] != '-' || head[6] != '-') return false;
  const std::string_view family(head + 3, 2);
  const char variant = head[5];
  if (family == "lh") return true;
  if (family == "lz") return variant == '4' || variant == '5' || variant == 's';
  if (family == "pm") return variant != 's';
  return false;
}

bool BeginsWithMemberHeader(const ReadOnlyFile& file) {
  char head[7];
  return file.IsOpen() &&
         file.ReadAt(head, sizeof head, 0) == static_cast<long long>(sizeof head) &&
         BeginsWithMemberHeader(head);
}

// liblhasa's view of the archive. It counts what it hands over, so that as soon as a member's
// header has been read, position is where that member's data begins: liblhasa reads ahead only
// the 24 bytes in which it looks for the first header, and every header is at least that long.
// The data is then decoded from the file directly, not through liblhasa's reader, which would
// strip a MacBinary prefix from some members and so fail their CRC.
struct ArchiveStream {
  const ReadOnlyFile* file;
  std::uint64_t position;
};

int ReadArchiveStream(void* handle, void* buffer, std::size_t size) {
  auto& stream = *static_cast<ArchiveStream*>(handle);
  const long long n =
      stream.file->ReadAt(buffer, std::min<std::size_t>(size, INT_MAX), stream.position);
  if (n < 0) return -1;
  stream.position += static_cast<std::uint64_t>(n);
  return static_cast<int>(n);
}

int SkipArchiveStream(void* handle, std::size_t size) {
  static_cast<ArchiveStream*>(handle)->position += size;
  return 1;
}

const LHAInputStreamType kArchiveStreamType = {ReadArchiveStream, SkipArchiveStream, nullptr};

// The compressed bytes of one member, handed to the decoder and never more than the header says.
// The decoders ask for a few bytes at a time, so the file is read in larger blocks.
class MemberData {
 public:
  MemberData(const ReadOnlyFile& file, std::uint64_t position, std::uint64_t size)
      : file_(file), position_(position), remaining_(size) {}

  // Some decoders take a short count for the end of the data, so the request is filled whole.
  std::size_t Read(std::uint8_t* out, std::size_t size) {
    std::size_t done = 0;
    while (done < size && (next_ < end_ || Refill())) {
      const std::size_t n = std::min(size - done, end_ - next_);
      std::memcpy(out + done, block_.data() + next_, n);
      next_ += n;
      done += n;
    }
    if (done < size) ++requestsPastEnd_;
    return done;
  }

  // Whether decoding has to stop because the decoder keeps asking for data after it has had all
  // there is (the header's compressed size, or less where the file ends first). Some decoders
  // given nothing more make up output until the header's size is reached; on sound members the
  // decoders of every method ask at most twice past the end.
  bool Exhausted() const { return requestsPastEnd_ > 8; }

 private:
  bool Refill() {
    const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(block_.size(), remaining_));
    const long long n = size == 0 ? 0 : file_.ReadAt(block_.data(), size, position_);
    if (n <= 0) return false;
    position_ += static_cast<std::uint64_t>(n);
    remaining_ -= static_cast<std::uint64_t>(n);
    next_ = 0;
    end_ = static_cast<std::size_t>(n);
    return true;
  }

  const ReadOnlyFile& file_;
  std::uint64_t position_;
  std::uint64_t remaining_;
  std::array<std::uint8_t, 65536> block_;
  std::size_t next_ = 0, end_ = 0;
  int requestsPastEnd_ = 0;
};

std::size_t ReadMemberData(void* buffer, std::size_t size, void* handle) {
  return static_cast<MemberData*>(handle)->Read(static_cast<std::uint8_t*>(buffer), size);
}

std::uint32_t LittleEndian(const std::uint8_t* p, std::size_t width) {
  std::uint32_t value = 0;
  for (std::size_t i = width; i-- > 0;) value = (value << 8) | p[i];
  return value;
}

// The member's name as the archive stores it, folder parts included. liblhasa splits level 0 and
// 1 names at every 0x5C byte, also where that is the second byte of a double-byte character, so
// the name is taken from the raw header: the name field of levels 0 and 1, overridden by a name
// extended header (0x01) in levels 1 to 3. MorphOS LhA puts a comment after a NUL in the name.
Bytes StoredName(const LHAFileHeader& header) {
  const std::uint8_t* raw = header.raw_data;
  const std::size_t size = header.raw_data_len;
  Bytes name = header.filename != nullptr ? header.filename : "";
  std::size_t offset = 0, field = 2;
  switch (header.header_level) {
    case 0:
    case 1:
      if (size > 22 && 22 + std::size_t{raw[21]} <= size) name.assign(raw + 22, raw + 22 + raw[21]);
      offset = header.header_level == 1 ? raw[0] : size;
      break;
    case 2: offset = 24; break;
    case 3:
      offset = 28;
      field = 4;
      break;
    default: offset = size;
  }
  while (offset + field < size) {
    const std::size_t length = LittleEndian(raw + offset, field);
    if (length <= field || length > size - offset) break;
    if (raw[offset + field] == 0x01) name.assign(raw + offset + field + 1, raw + offset + length);
    offset += length;
  }
  return name.substr(0, name.find('\0'));
}

// Folder entries and symbolic links are both stored with the method "-lhd-"; liblhasa also hands
// a folder back a second time ("fake") after its contents.
bool IsRegularFile(LHAReader* reader, const LHAFileHeader& header) {
  return std::strcmp(header.compress_method, LHA_COMPRESS_TYPE_DIR) != 0 &&
         !lha_reader_current_is_fake(reader);
}

// liblhasa's decoders stop without a word on damaged data and do not compare the CRC, so the
// byte count and the CRC are checked here; data that fails either is never returned. The decoder
// keeps the CRC of what it has handed out, so the data is not read a second time for it. The
// string is reserved once for the header's length (untouched pages of a false claim cost nothing).
std::optional<Bytes> DecodeMember(const ReadOnlyFile& file, std::uint64_t dataStart,
                                  LHAFileHeader& header) {
  if (header.length > kMaxMemberSize) return std::nullopt;
  LHADecoderType* type = lha_decoder_for_name(header.compress_method);
  if (type == nullptr) return std::nullopt;
  auto data = std::make_unique<MemberData>(file, dataStart, header.compressed_length);
  const std::unique_ptr<LHADecoder, decltype(&lha_decoder_free)> decoder(
      lha_decoder_new(type, ReadMemberData, data.get(), header.length), lha_decoder_free);
  if (!decoder) return std::nullopt;
  Bytes member;
  member.reserve(header.length);
  std::array<std::uint8_t, 65536> buffer;
  while (const std::size_t n = lha_decoder_read(decoder.get(), buffer.data(), buffer.size())) {
    if (data->Exhausted() || n > header.length - member.size()) return std::nullopt;
    member.append(reinterpret_cast<const char*>(buffer.data()), n);
  }
  if (member.size() != header.length || lha_decoder_get_crc(decoder.get()) != header.crc)
    return std::nullopt;
  return member;
}

}  // namespace

bool IsLzhArchive(const Bytes& path) {
  ReadOnlyFile file;
  file.Open(path);
  return BeginsWithMemberHeader(file);
}

std::optional<Bytes> ExtractArchive(const Bytes& archivePath, const Bytes& memberName,
                                    bool* tooLarge) {
  if (tooLarge) *tooLarge = false;
  ReadOnlyFile file;
  file.Open(archivePath);
  // liblhasa would also search the first 64 KiB for a header; an archive here starts with one.
  if (!BeginsWithMemberHeader(file)) return std::nullopt;
  ArchiveStream stream{&file, 0};
  const std::unique_ptr<LHAInputStream, decltype(&lha_input_stream_free)> input(
      lha_input_stream_new(&kArchiveStreamType, &stream), lha_input_stream_free);
  if (!input) return std::nullopt;
  const std::unique_ptr<LHAReader, decltype(&lha_reader_free)> reader(lha_reader_new(input.get()),
                                                                      lha_reader_free);
  if (!reader) return std::nullopt;
  while (LHAFileHeader* header = lha_reader_next_file(reader.get())) {
    if (IsRegularFile(reader.get(), *header) &&
        SameNameIgnoringCase(NamePart(StoredName(*header)), memberName)) {
      if (tooLarge) *tooLarge = header->length > kMaxMemberSize;
      return DecodeMember(file, stream.position, *header);
    }
  }
  return std::nullopt;
}

}  // namespace orvane
