#include "section_index.h"

namespace direrizi {

namespace {

char *chainNext(const char *record)
{
    return const_cast<char *>(
        loadPointer(record + sectionFieldsAt(record) + sizeof(const char *)));
}

void setChainNext(char *record, const char *next)
{
    storePointer(sectionTailField(record) + sizeof(const char *), next);
}

constexpr uint32_t kFirstBuckets = 64;

} // namespace

uint32_t SectionIndex::hash(const char *name, std::size_t length)
{
    // FNV-1a: each byte counts, and nothing is read past the name.
    uint32_t h = 2166136261u;
    for (std::size_t i = 0; i < length; ++i)
        h = (h ^ static_cast<unsigned char>(name[i])) * 16777619u;
    return h;
}

char *SectionIndex::find(const char *name, std::size_t length, uint32_t hash) const
{
    if (buckets_ == nullptr)
        return nullptr;
    // strncmp stops at the record's NUL, so it reads no further than the
    // record whatever the length.
    for (char *r = buckets_[hash & mask_]; r != nullptr; r = chainNext(r))
        if (std::strncmp(r, name, length) == 0 && r[length] == '\0')
            return r;
    return nullptr;
}

void SectionIndex::add(char *record, uint32_t hash)
{
    if (buckets_ == nullptr)
        rehash(kFirstBuckets);
    else if (count_ >= 2 * (mask_ + 1))
        rehash(2 * (mask_ + 1));
    char *&bucket = buckets_[hash & mask_];
    setChainNext(record, bucket);
    bucket = record;
    ++count_;
}

void SectionIndex::rehash(uint32_t buckets)
{
    std::unique_ptr<char *[]> fresh(new char *[buckets]());
    const uint32_t mask = buckets - 1;
    if (buckets_ != nullptr)
        for (uint32_t b = 0; b <= mask_; ++b)
            for (char *r = buckets_[b]; r != nullptr;) {
                char *const next = chainNext(r);
                char *&bucket = fresh[hash(r, std::strlen(r)) & mask];
                setChainNext(r, bucket);
                bucket = r;
                r = next;
            }
    buckets_ = std::move(fresh);
    mask_ = mask;
}

} // namespace direrizi
