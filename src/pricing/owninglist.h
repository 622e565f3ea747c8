// An owning list of plain objects in the caller's order: the lists of the IT-goods classifier.
#pragma once
#include <algorithm>
#include <memory>
#include <vector>

template <class T>
class OwningList {
public:
    OwningList() = default;
    OwningList(const OwningList &) = delete;
    OwningList &operator=(const OwningList &) = delete;
    virtual ~OwningList() = default;

    int Count() const { return int(items_.size()); }
    bool IsEmpty() const { return items_.empty(); }
    // The object at the position (from 0).
    T *Items(int posicao) const { return items_.at(size_t(posicao)).get(); }
    T *operator[](int posicao) const { return Items(posicao); }
    // Appends the object (the list takes it over) and returns its position.
    int Add(std::unique_ptr<T> objeto)
    {
        items_.push_back(std::move(objeto));
        return Count() - 1;
    }
    // Position of the object, or -1.
    int IndexOf(const T *objeto) const
    {
        for (size_t i = 0; i < items_.size(); ++i) {
            if (items_[i].get() == objeto)
                return int(i);
        }
        return -1;
    }
    // Takes the object at the position out of the list without freeing it; later objects
    // move down one position.
    std::unique_ptr<T> Extract(int posicao)
    {
        std::unique_ptr<T> objeto = std::move(items_.at(size_t(posicao)));
        items_.erase(items_.begin() + posicao);
        return objeto;
    }
    // Frees every object.
    void Clear() { items_.clear(); }

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

protected:
    std::vector<std::unique_ptr<T>> items_;
};
