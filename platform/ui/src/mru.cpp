/*
 * Keeps a list of recent entries and shows it as numbered actions at the end of a menu, below a
 * separator. Each change to the list or its visibility ends in Rebuild, which replaces the earlier
 * actions. Load and Save exchange the list with an ini section.
 */
#include "ui/mru.h"

#include "core/ini.h"
#include "core/text.h"

#include <QAction>
#include <QMenu>
#include <algorithm>

TMenuMRU::TMenuMRU(QMenu *menu, int maxItems, AddAt addAt, QObject *parent)
    : QObject(parent), menu_(menu), maxItems_(maxItems), addAt_(addAt)
{
}

// An entry equal by SameText is removed first, so adding it again moves it to the newest end;
// beyond maxItems_ the opposite end is trimmed.
void TMenuMRU::Add(const std::string &entry)
{
    std::erase_if(items_, [&](const std::string &s) { return SameText(s, entry); });
    if (addAt_ == AddAt::Top)
        items_.insert(items_.begin(), entry);
    else
        items_.push_back(entry);
    while (int(items_.size()) > maxItems_) {
        if (addAt_ == AddAt::Top)
            items_.pop_back();
        else
            items_.erase(items_.begin());
    }
    Rebuild();
}

void TMenuMRU::Remove(const std::string &entry)
{
    std::erase_if(items_, [&](const std::string &s) { return SameText(s, entry); });
    Rebuild();
}

void TMenuMRU::Clear()
{
    items_.clear();
    Rebuild();
}

void TMenuMRU::Load(TCustomIniFile &ini, const std::string &section)
{
    items_.clear();
    int n = std::clamp(ini.ReadInteger(section, "Count", 0), 0, maxItems_);
    for (int i = 0; i < n; ++i) {
        std::string v = ini.ReadString(section, "Item" + std::to_string(i), "");
        if (!v.empty())
            items_.push_back(v);
    }
    Rebuild();
}

void TMenuMRU::Save(TMemIniFile &ini, const std::string &section) const
{
    // Clears out item keys that a longer list saved earlier would leave behind.
    ini.EraseSection(section);
    ini.WriteInteger(section, "Count", int(items_.size()));
    for (size_t i = 0; i < items_.size(); ++i)
        ini.WriteString(section, "Item" + std::to_string(i), items_[i]);
}

void TMenuMRU::SetVisible(bool on)
{
    visible_ = on;
    Rebuild();
}

void TMenuMRU::Rebuild()
{
    if (!menu_)
        return;
    for (QAction *a : actions_) {
        menu_->removeAction(a);
        // Deletion is deferred because OnClick may change the list while the clicked action is
        // still emitting triggered.
        a->deleteLater();
    }
    actions_.clear();
    if (separator_) {
        menu_->removeAction(separator_);
        separator_->deleteLater();
        separator_ = nullptr;
    }
    if (!visible_ || items_.empty())
        return;
    separator_ = menu_->addSeparator();
    for (size_t i = 0; i < items_.size(); ++i) {
        // An entry's own "&" is text, not the mark of an access key.
        QString entryText = ToQString(items_[i]).replace(QLatin1Char('&'), QStringLiteral("&&"));
        // The entry is filled in last, so a %1 in its text stays text.
        QString text = QStringLiteral("&%1 %2").arg(i + 1).arg(entryText);
        QAction *a = menu_->addAction(text);
        std::string entry = items_[i];
        connect(a, &QAction::triggered, this, [this, entry] {
            if (OnClick)
                OnClick(entry);
        });
        actions_.push_back(a);
    }
}
