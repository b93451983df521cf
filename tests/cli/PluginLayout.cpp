#include "PluginLayout.h"

#include <algorithm>

namespace {

struct Reader {
    const std::vector<std::uint8_t>& bytes;

    bool Has(std::size_t at, std::size_t count) const { return at <= bytes.size() && bytes.size() - at >= count; }
    std::uint32_t U32(std::size_t at) const {
        return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
    }
    std::uint16_t U16(std::size_t at) const { return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8); }
    std::string Text(std::size_t at, std::size_t count) const {
        return std::string(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                           bytes.begin() + static_cast<std::ptrdiff_t>(at + count));
    }

    std::string EditorId(std::size_t record, std::uint32_t dataSize) const {
        const std::size_t data = record + 20;
        if (dataSize < 6 || Text(data, 4) != "EDID") return "";
        const std::size_t length = std::min<std::size_t>(U16(data + 4), dataSize - 6);
        std::string text = Text(data + 6, length);
        return text.substr(0, text.find('\0'));
    }

    // The items directly inside [begin, end); false when one does not fit.
    bool Items(std::size_t begin, std::size_t end, std::vector<LayoutItem>& items) const {
        for (std::size_t at = begin; at < end;) {
            if (!Has(at, 20) || at + 20 > end) return false;
            LayoutItem item;
            item.offset = at;
            item.isGroup = Text(at, 4) == "GRUP";
            if (item.isGroup) {
                item.type = Text(at + 8, 4);
                item.length = U32(at + 4);
                item.groupType = static_cast<std::int32_t>(U32(at + 12));
                if (item.length < 20) return false;
            } else {
                item.type = Text(at, 4);
                item.dataSize = U32(at + 4);
                item.length = 20 + static_cast<std::size_t>(item.dataSize);
            }
            if (item.length > end - at) return false;
            if (!item.isGroup) item.editorId = EditorId(at, item.dataSize);
            items.push_back(item);
            at += item.length;
        }
        return true;
    }
};

}  // namespace

bool LayoutGroup::Flat() const {
    return std::none_of(items.begin(), items.end(), [](const LayoutItem& item) { return item.isGroup; });
}

PluginLayout ReadLayout(const std::vector<std::uint8_t>& bytes) {
    const Reader reader{bytes};
    PluginLayout layout;
    if (!reader.Has(0, 24) || reader.Text(0, 4) != "TES4" || reader.Text(20, 4) != "HEDR") return layout;
    layout.oblivionHeader = true;
    layout.headerDataSize = reader.U32(4);
    std::size_t at = 20 + static_cast<std::size_t>(layout.headerDataSize);
    while (reader.Has(at, 20) && reader.Text(at, 4) == "GRUP") {
        LayoutGroup group;
        group.label = reader.Text(at + 8, 4);
        group.offset = at;
        group.size = reader.U32(at + 4);
        if (group.size < 20 || !reader.Has(at, group.size) || !reader.Items(at + 20, at + group.size, group.items))
            return layout;
        layout.groups.push_back(group);
        at += group.size;
    }
    layout.sound = at == bytes.size();
    return layout;
}
