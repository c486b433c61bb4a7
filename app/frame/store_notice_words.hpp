#pragma once
// What the main window says of the files the app keeps, without a widget: that changes can't be saved and
// why, that chat logs are behind, that a settings file was set aside and where it went.
#include "app/widgets/text/outside_text.hpp"
#include "clientkit/platform/store_notices.hpp"

#include <vector>

namespace velmorin::StoreNoticeWords {

Sentence saving(const StoreNotices::Saving& saving);
Sentence logging(const StoreNotices::Logging& logging);
Sentence setAside(const StoreNotices::SetAside& file);

struct Shown {
    StoreNotices::Kind kind = StoreNotices::Kind::saving;
    Sentence text;
    bool operator==(const Shown&) const = default;
};
// What is current, one notice a kind (every file set aside in the one notice), in the order they matter.
std::vector<Shown> shown(const StoreNotices& notices);

} // namespace velmorin::StoreNoticeWords
