// A doubly linked list that owns the objects it points to: head, tail and a
// count, each node holding the object, the next node and the previous node.
#pragma once

// Each add allocates a node and returns the new count. Clear, which the destructor calls, deletes
// each object and its node, starting from the head. No single item can be removed.
template <class T>
class KesPtrList {
public:
    struct Node {
        T* pItem;
        Node* pNext;
        Node* pPrev;
    };

    class Iterator {
    public:
        explicit Iterator(Node* node) : pNode(node) {}
        T* operator*() const { return pNode->pItem; }
        // A range-for ends at the null node that end() holds. Only operator== is defined here, so
        // the loop's != comparison depends on C++20 rewriting it from ==.
        Iterator& operator++() {
            pNode = pNode->pNext;
            return *this;
        }
        bool operator==(const Iterator& other) const { return pNode == other.pNode; }

    private:
        Node* pNode;
    };

    KesPtrList() = default;
    KesPtrList(const KesPtrList&) = delete;
    KesPtrList& operator=(const KesPtrList&) = delete;
    ~KesPtrList() { Clear(); }

    int AddHead(T* item) {
        Node* node = new Node{item, pHead, nullptr};
        if (pHead)
            pHead->pPrev = node;
        else
            pTail = node;
        pHead = node;
        return ++iCount;
    }

    int AddTail(T* item) {
        Node* node = new Node{item, nullptr, pTail};
        if (pTail)
            pTail->pNext = node;
        else
            pHead = node;
        pTail = node;
        return ++iCount;
    }

    // Deletes every object, from the head.
    void Clear() {
        while (pHead) {
            Node* node = pHead;
            pHead = node->pNext;
            // Each node is unlinked before its object is deleted, so the list stays consistent
            // while that destructor runs. When the last node goes, the tail is cleared as well.
            if (pHead)
                pHead->pPrev = nullptr;
            else
                pTail = nullptr;
            --iCount;
            delete node->pItem;
            delete node;
        }
    }

    int GetCount() const { return iCount; }
    Node* GetHead() const { return pHead; }
    Node* GetTail() const { return pTail; }
    Iterator begin() const { return Iterator(pHead); }
    Iterator end() const { return Iterator(nullptr); }

private:
    Node* pHead = nullptr;
    Node* pTail = nullptr;
    int iCount = 0;
};
