#pragma once
// A comment store that hands every call to another one: a test overrides the calls it disturbs.
#include <optional>
#include <utility>

#include "convert/comment_store.h"

namespace orvane::test {

class ForwardingStore : public CommentStore {
 public:
  explicit ForwardingStore(CommentStore& store) : store_(store) {}
  std::optional<Lines> Load(const Bytes& path) override { return store_.Load(path); }
  std::optional<Bytes> LoadBytes(const Bytes& path) override { return store_.LoadBytes(path); }
  SharedBytes LoadShared(const Bytes& path) override { return store_.LoadShared(path); }
  bool GivesOriginals() const override { return store_.GivesOriginals(); }
  SharedBytes Original(const Bytes& path) override { return store_.Original(path); }
  void Save(const Bytes& path, Lines lines) override { store_.Save(path, std::move(lines)); }
  void SaveBytes(const Bytes& path, Bytes contents) override {
    store_.SaveBytes(path, std::move(contents));
  }

 private:
  CommentStore& store_;
};

}  // namespace orvane::test
