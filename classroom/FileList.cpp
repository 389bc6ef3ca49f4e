#include "classroom/FileList.h"

void TFileList::Clear() {
    CAutoCritSec guard(&Lock);
    m_items.clear();
    Finished = false;
    Cancel = false;
    Total = 0;
    Done = 0;
    Current = 0;
    BlockCounter = 0;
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

bool TFileList::IsEnded() {
    CAutoCritSec guard(&Lock);
    return Cancel || Finished;
}
