#include "classroom/FileList.h"

#include "base/FileFunctions.h"
#include "base/Logger.h"
#include "base/StringFunctions.h"

#include <unistd.h>

TFileList::~TFileList() {
    try {
        Clear();
    } catch (...) {
        LogError("ERROR catch: TFileList::~TFileList");
    }
}

void TFileList::Clear() {
    CAutoCritSec guard(&Lock);
    for (const std::unique_ptr<TFileItem>& item : m_items) {
        if (!item->Partial.empty()) unlink(item->Partial.c_str());
    }
    m_items.clear();
    Finished = false;
    Cancel = false;
    Total = 0;
    Done = 0;
    Current = 0;
    BlockCounter = 0;
    ErrorShown = false;
}

TFileItem* TFileList::Item(int index) {
    CAutoCritSec guard(&Lock);
    if (index < 0 || static_cast<size_t>(index) >= m_items.size()) return nullptr;
    return m_items[static_cast<size_t>(index)].get();
}

int TFileList::Count() {
    CAutoCritSec guard(&Lock);
    return static_cast<int>(m_items.size());
}

TFileItem* TFileList::Find(const std::string& source, const std::string& target, int32_t kind) {
    CAutoCritSec guard(&Lock);
    for (const std::unique_ptr<TFileItem>& item : m_items) {
        if (item->Kind == kind && StrCompareNoCase(item->Source, source) == 0 &&
            StrCompareNoCase(item->Target, target) == 0)
            return item.get();
    }
    return nullptr;
}

TFileItem* TFileList::AddOrFind(const std::string& source, const std::string& target, int64_t size, int32_t kind) {
    CAutoCritSec guard(&Lock);
    if (TFileItem* found = Find(source, target, kind)) return found;
    auto item = std::make_unique<TFileItem>();
    item->Kind = kind;
    item->Source = source;
    item->Target = target;
    // A size that a student reported may be anything; a negative one would
    // make the progress meaningless.
    item->Size = size > 0 ? size : 0;
    if (size == 0 && kind != kTransferCollect) item->Size = GetFileSize64(source);
    Total += item->Size;
    m_items.push_back(std::move(item));
    return m_items.back().get();
}

int TFileList::Progress() {
    CAutoCritSec guard(&Lock);
    if (Total <= 0) {
        // A list that ended with nothing to do (a student without files) is
        // complete, not waiting.
        if (m_items.empty()) return Finished ? 100 : 0;
        return static_cast<size_t>(Current) < m_items.size() ? 0 : 100;
    }
    const int64_t done = Done < 0 ? 0 : (Done > Total ? Total : Done);
    return static_cast<int>(done * 100 / Total);
}

bool TFileList::IsEnded() {
    CAutoCritSec guard(&Lock);
    return Cancel || Finished;
}
