#pragma once
// Owning pointers to objects whose class the chart window only forward-declares: a study, tool
// or system object is created by its own library's code, and the deleter it is created with
// knows how to free it. So the chart window can hold, move and free these objects without
// depending on the libraries that define them.
#include <memory>
#include <utility>
#include <vector>

template <class T> struct KindDeleter {
    void (*destroy)(T *) = nullptr;
    void operator()(T *p) const
    {
        if (destroy)
            destroy(p);
    }
};

template <class T> using KindPtr = std::unique_ptr<T, KindDeleter<T>>;

// Creates an object for a KindPtr; called where T is a complete type.
template <class T, class... Args> KindPtr<T> MakeKind(Args &&...args)
{
    return KindPtr<T>(new T(std::forward<Args>(args)...),
                      KindDeleter<T>{[](T *p) { std::default_delete<T>()(p); }});
}

// One stored list of drawing tools: the current index (the tool its setup dialog edits), the
// count read from or written to the chart INI, and the tools; a removed tool leaves an empty
// slot, so that indexes held elsewhere stay valid until the next save renumbers the list.
template <class T> struct ToolList {
    int Index = 0;
    int Count = 0;
    std::vector<KindPtr<T>> Items;

    size_t size() const { return Items.size(); }
    bool empty() const { return Items.empty(); }
    T *operator[](size_t i) const { return i < Items.size() ? Items[i].get() : nullptr; }
    auto begin() { return Items.begin(); }
    auto end() { return Items.end(); }
    auto begin() const { return Items.begin(); }
    auto end() const { return Items.end(); }
    T &Add(KindPtr<T> tool)
    {
        Items.push_back(std::move(tool));
        return *Items.back();
    }
    void Clear()
    {
        for (auto &tool : Items)
            tool.reset();
        Items.clear();
    }
};
