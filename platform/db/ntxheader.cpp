// The header of an open NTX file: checked and taken over, written.

#include "platform/db/ntxheader.h"

namespace platform::db {
namespace [[gnu::visibility("hidden")]] ntxcore {

std::uint64_t TreeHeader::fileSize(const char* op) const {
  struct stat st {};
  if (sys::io::statusOf(fd_, st) != 0) fail(path_, gen::OpenError, osCodeOf(errno), "cannot query the file size", op);
  return static_cast<std::uint64_t>(st.st_size);
}

bool TreeHeader::take(const std::uint8_t* h, const char* op, std::uint64_t size) {
  ++shapeGen_;
  auto bad = [&](const std::string& what) { fail(path_, gen::OpenError, 0, "damaged index: " + what, op); };
  if (size < 2 * kPage) bad("file length " + std::to_string(size) + " is below 2048 bytes");
  if ((size - kPage) % kPage != 0) bad("file length " + std::to_string(size) + " is not 1024 + a multiple of 1024");
  if (size / kPage > 0xFFFFFFFFULL / kPage) bad("file too large");
  // The signature word is not a test of the file: other NTX writers keep their own
  // version and flag bits in it. The tree is judged by the fields below and by its pages;
  // of the signature only the bit of a stored FOR condition is read.
  const bool hasFor = (rd16(h + hSig) & kSignatureFor) != 0;
  int ks = rd16(h + hKeySize);
  if (ks < 1 || ks > kNtxMaxKeySize) bad("key size " + std::to_string(ks) + " out of range");
  if (rd16(h + hItemSize) != ks + 8) bad("item size " + std::to_string(rd16(h + hItemSize)) + " does not match key size " + std::to_string(ks));
  int dec = rd16(h + hKeyDec);
  if (dec >= ks) bad("key decimals " + std::to_string(dec) + " do not fit key size " + std::to_string(ks));
  int maxIt = rd16(h + hMaxItems);
  if (maxIt < 2 || maxIt > maxItemsFit(ks) || maxIt > 255)
    bad("maximum keys per page " + std::to_string(maxIt) + " impossible for key size " + std::to_string(ks));
  NtxHeaderInfo info;
  if (!fieldText(h + hKeyText, kTextField, info.keyText)) bad("key text not terminated");
  // Without the FOR bit the condition field is not ours to read; the order name is only
  // shown, so a name field another writer filled otherwise counts as no name.
  if (hasFor && !fieldText(h + hForText, kTextField, info.forText)) bad("FOR text not terminated");
  if (!fieldText(h + hOrderName, kNameField, info.orderName)) info.orderName.clear();
  info.keySize = ks;
  info.keyDecimals = dec;
  info.unique = h[hUnique] != 0;
  info.descending = h[hDescend] != 0;
  std::uint32_t pages = static_cast<std::uint32_t>(size / kPage);
  std::uint32_t rootOff = rd32(h + hRoot), freeOff = rd32(h + hFree);
  if (rootOff % kPage != 0 || rootOff < kPage || rootOff / kPage >= pages)
    bad("root page offset " + hexOffset(rootOff) + " out of range");
  if (freeOff != 0 && (freeOff % kPage != 0 || freeOff / kPage >= pages || freeOff == rootOff))
    bad("free page offset " + hexOffset(freeOff) + " out of range");
  // Accepted: take it over.
  const bool reshaped = ks != shape_.keySize || maxIt != shape_.maxItems;
  info_ = std::move(info);
  shape_.set(ks, maxIt);
  numPages_ = pages;
  root_ = rootOff / kPage;
  free_ = freeOff / kPage;
  counter_ = headerCounter(h);
  std::memcpy(bytes_, h, kPage);
  return reshaped;
}

void TreeHeader::write() {
  ++counter_;
  wr16(bytes_ + hCounterLo, counter_ & 0xFFFF);
  wr16(bytes_ + hCounterHi, counter_ >> 16);
  wr32(bytes_ + hRoot, root_ * kPage);
  wr32(bytes_ + hFree, free_ * kPage);
  syncDue_.written();
  if (!writeFull(fd_, bytes_, kPage, 0, path_)) fail(path_, kGenWrite, osCodeOf(errno), "cannot write the header", "write");
  dirty_ = false;
}

}  // namespace ntxcore
}  // namespace platform::db
