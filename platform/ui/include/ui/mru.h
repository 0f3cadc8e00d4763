#pragma once
// A most-recently-used list shown as items of a menu, optionally kept in an INI section
// (keys Count, Item0, Item1, ...).
#include <QObject>
#include <functional>
#include <string>
#include <vector>

class QAction;
class QMenu;
class TCustomIniFile;
class TMemIniFile;

class TMenuMRU : public QObject {
    Q_OBJECT
public:
    enum class AddAt { Top, Bottom };
    TMenuMRU(QMenu *menu, int maxItems, AddAt addAt, QObject *parent);
    const std::vector<std::string> &Items() const { return items_; }
    int Count() const { return int(items_.size()); }
    // An entry already there moves to the add position; past the maximum the oldest goes.
    void Add(const std::string &entry);
    void Remove(const std::string &entry);
    void Clear();
    void Load(TCustomIniFile &ini, const std::string &section);
    // Into an image that is written whole afterwards: the section is erased and written anew,
    // and a file replaced once per key would hold half a list after a kill.
    void Save(TMemIniFile &ini, const std::string &section) const;
    bool Visible() const { return visible_; }
    void SetVisible(bool on);
    std::function<void(const std::string &)> OnClick;

private:
    void Rebuild();
    QMenu *menu_;
    int maxItems_;
    AddAt addAt_;
    bool visible_ = true;
    std::vector<std::string> items_;
    std::vector<QAction *> actions_;
    QAction *separator_ = nullptr;
};
