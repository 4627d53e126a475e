/*
 * Lets a test build an automation object out of C++ callbacks. add() stores a lower-cased name and
 * its callback at the same position in two lists, idOfName() turns a name into that position plus
 * one, and invoke() takes the id back to the callback. The two lists must therefore stay the same
 * length and in the same order.
 */
#pragma once

#include "dispatch.h"

#include <QStringList>

#include <functional>

namespace lmf::vbscript::test {

// A native object made of named callbacks, for scripts to call into.
class NativeTestObject : public automation::Dispatch
{
public:
    using Member = std::function<automation::Result<automation::Variant>(automation::InvokeFlags,
                                                                         std::span<const automation::Variant>)>;
    explicit NativeTestObject(QString typeName) : m_typeName(std::move(typeName)) {}

    void add(const QString &name, Member member)
    {
        // Lower-cased here and in idOfName(), so lookup ignores case. If a name is added twice,
        // the first callback keeps answering.
        m_names << name.toLower();
        m_members.push_back(std::move(member));
    }
    std::vector<automation::Variant> items;   // what For Each sees

    std::optional<automation::DispId> idOfName(const QString &name) override
    {
        const qsizetype i = m_names.indexOf(name.toLower());
        if (i < 0)
            return std::nullopt;
        // Ids start at 1: the first member gets 1 and sits at index 0.
        return automation::DispId(i + 1);
    }
    automation::Result<automation::Variant> invoke(automation::DispId id, automation::InvokeFlags flags,
                                                   std::span<const automation::Variant> args) override
    {
        if (id < 1 || id > automation::DispId(m_members.size()))
            return automation::Error::vb(automation::err::NoSuchMember);
        return m_members[size_t(id - 1)](flags, args);
    }
    QString typeName() const override { return m_typeName; }
    automation::Result<std::vector<automation::Variant>> enumerate() override { return items; }

private:
    QString m_typeName;
    QStringList m_names;
    std::vector<Member> m_members;
};

} // namespace lmf::vbscript::test
