/*
 * Implements the index-based list operations of the typed view, where an index counts only
 * children whose name equals the item tag. Each operation holds the document lock, so counting,
 * lookup and change happen as one step.
 */
#include "schooldata/XmlTypes.h"

#include <mutex>

namespace {

using Lock = std::unique_lock<CCheckedRecursiveMutex>;

Lock LockDoc(const IXMLNode& node) {
    return node.DocState() ? Lock(node.DocState()->mutex) : Lock();
}

}  // namespace

int XmlCollectionBase::Count() const {
    auto lock = LockDoc(*this);
    int count = 0;
    for (const IXMLNode& child : ChildElements()) {
        if (child.RawNode().name() == itemTag_)
            ++count;
    }
    return count;
}

IXMLNode XmlCollectionBase::ItemNode(int index) const {
    auto lock = LockDoc(*this);
    if (index < 0)
        return IXMLNode();
    for (const IXMLNode& child : ChildElements()) {
        if (child.RawNode().name() == itemTag_ && index-- == 0)
            return child;
    }
    return IXMLNode();
}

IXMLNode XmlCollectionBase::AddNode() {
    return AppendChild(itemTag_);
}

IXMLNode XmlCollectionBase::InsertNode(int index) {
    auto lock = LockDoc(*this);
    // An index equal to Count() gives an empty ItemNode, so InsertChildBefore appends: with three
    // items, index 3 places the new one after the last child of any name.
    if (index < 0 || index > Count())
        return IXMLNode();
    return InsertChildBefore(itemTag_, ItemNode(index));
}

bool XmlCollectionBase::Delete(int index) {
    auto lock = LockDoc(*this);
    IXMLNode item = ItemNode(index);
    return item && RemoveChild(item);
}

void XmlCollectionBase::Clear() {
    auto lock = LockDoc(*this);
    // Each successful Delete moves the first item to the graveyard. On a detached list RemoveChild
    // fails at once, and the loop ends.
    while (Delete(0)) {
    }
}
