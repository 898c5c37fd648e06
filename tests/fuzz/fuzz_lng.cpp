// Any bytes given as a language file are refused or read without harm: the texts read never add
// up to more than the file holds (no record is read twice), and the strings the program would
// use keep the built-in texts' placeholders. The signature is set, so that the records get
// explored. Seeds in corpus/wlg:
//   build/fuzz/tests/fuzz/fuzz_lng /tmp/vq-wlg tests/fuzz/corpus/wlg -max_total_time=300
#include "core/resources/language_file.h"
#include "core/resources/language_texts.h"
#include "core/resources/string_table.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (bytes.size() >= CVQLng::kSignature.size())
        std::memcpy(bytes.data(), CVQLng::kSignature.data(), CVQLng::kSignature.size());
    CVQLng lng;
    if (!lng.LoadBytes(bytes))
        return 0;
    std::size_t total = 0;
    for (int id : VQStringIds())
        if (const auto text = lng.Text(id))
            total += text->size();
    for (std::int32_t key : {-1, -2, 0, 1, 128})
        for (int section = CVQLng::kMenus; section <= CVQLng::kDialogs; ++section)
            if (const auto text = lng.Lookup(section, 128, key))
                total += text->size();
    if (total > size)
        std::abort();
    vq::UseLanguage(&lng);
    for (int id : VQStringIds())
        if (!vq::SamePlaceholders(VQBuiltinText(id), VQText(id)))
            std::abort();
    vq::UseLanguage(nullptr);
    return 0;
}
