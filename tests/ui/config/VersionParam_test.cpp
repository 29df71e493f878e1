// The two all-integer records, VersionParam and StyleParams: each field
// under its own key, read back and copied into the same field.
#include "ui/config/VersionParam.h"

#include <gtest/gtest.h>

#include <span>
#include <string>

#include "ui/config/StyleParams.h"
#include "ui/quote/QimKeyedCoder.h"

namespace {

template <class T>
struct Field {
    const char* key;
    void (T::*set)(int32_t);
    int32_t (T::*get)() const;
};

// Gives every field a value of its own, so that a key shared by two fields
// or a field read into another shows.
template <class T>
void ExpectEachFieldUnderItsKey(std::span<const Field<T>> fields) {
    T record;
    int32_t n = 100;
    for (const Field<T>& f : fields) {
        EXPECT_EQ((record.*f.get)(), 0) << f.key;
        (record.*f.set)(n++);
    }
    QimKeyedCoder coder;
    record.encodeWithCoder(coder);
    EXPECT_EQ(coder.Count(), fields.size());
    std::string text;
    ASSERT_TRUE(coder.archivedData(&text));
    T back;
    ASSERT_TRUE(QimUnarchive(text, &back));
    std::shared_ptr<T> copy = record.deepcopy();
    n = 100;
    for (const Field<T>& f : fields) {
        EXPECT_EQ(coder.decodeInt32ForKey(f.key), n) << f.key;
        EXPECT_EQ((back.*f.get)(), n) << f.key;
        EXPECT_EQ(((*copy).*f.get)(), n) << f.key;
        ++n;
    }

    // Each key missing in turn reads as 0 and leaves the others.
    for (size_t nMissing = 0; nMissing < fields.size(); ++nMissing) {
        QimKeyedCoder partial;
        for (size_t i = 0; i < fields.size(); ++i)
            if (i != nMissing) partial.encodeInt32(7, fields[i].key);
        T read = T::initWithCoder(partial);
        for (size_t i = 0; i < fields.size(); ++i)
            EXPECT_EQ((read.*fields[i].get)(), i == nMissing ? 0 : 7) << fields[i].key;
    }
}

TEST(VersionParam, EachFieldUnderItsKey) {
    using V = VersionParam;
    const Field<V> fields[] = {
        {"VersionParamversionID", &V::setVersionID, &V::versionID},
        {"VersionParamhostUpdate", &V::setHostUpdate, &V::hostUpdate},
        {"VersionParamriskUpdate", &V::setRiskUpdate, &V::riskUpdate},
        {"VersionParamserviceUpdate", &V::setServiceUpdate, &V::serviceUpdate},
        {"VersionParamzxUpdate", &V::setZxUpdate, &V::zxUpdate},
        {"VersionParamblzdone", &V::setBlzdone, &V::blzdone},
        {"VersionParamblzdtwo", &V::setBlzdtwo, &V::blzdtwo},
    };
    ExpectEachFieldUnderItsKey<V>(fields);
}

// The keys begin with "StyleParam", without the class name's final s.
TEST(StyleParams, EachFieldUnderItsKey) {
    using S = StyleParams;
    const Field<S> fields[] = {
        {"StyleParamcolorStyle", &S::setColorStyle, &S::colorStyle},
        {"StyleParampaomaStyle", &S::setPaomaStyle, &S::paomaStyle},
        {"StyleParamlanStyle", &S::setLanStyle, &S::lanStyle},
        {"StyleParambackStyle", &S::setBackStyle, &S::backStyle},
        {"StyleParamblzdone", &S::setBlzdone, &S::blzdone},
        {"StyleParamblzdtwo", &S::setBlzdtwo, &S::blzdtwo},
    };
    ExpectEachFieldUnderItsKey<S>(fields);
}

}  // namespace
