/*
 * Keeps method handlers under a lower-cased "module.method" key, and aliases that map another
 * lower-cased module name onto a registered one. Coded handlers are kept by integer id. Lookups
 * lower-case the caller's name the same way and resolve its module through the aliases before
 * searching.
 */
#include "server/core/ModuleRegistry.h"

void TModuleRegistry::AddMethod(const QString& module, const QString& method,
                                TMethodHandler handler)
{
    FMethods.insert(module.toLower() + u'.' + method.toLower(), std::move(handler));
}

void TModuleRegistry::AddAlias(const QString& alias, const QString& module)
{
    FAliases.insert(alias.toLower(), module.toLower());
}

QString TModuleRegistry::ModuleOf(const QString& name) const
{
    const QString lower = name.toLower();
    // A name that is no alias stands for itself.
    return FAliases.value(lower, lower);
}

const TMethodHandler* TModuleRegistry::FindMethod(const QString& qualifiedName) const
{
    const qsizetype dot = qualifiedName.indexOf(u'.');
    // A name with no dot, or one that starts with a dot such as ".Open", finds nothing.
    if (dot <= 0)
        return nullptr;
    const QString key =
        ModuleOf(qualifiedName.left(dot)) + u'.' + qualifiedName.mid(dot + 1).toLower();
    const auto it = FMethods.constFind(key);
    return it == FMethods.constEnd() ? nullptr : &it.value();
}

void TModuleRegistry::AddCoded(int code, TCodedHandler handler)
{
    FCoded.insert(code, std::move(handler));
}

const TCodedHandler* TModuleRegistry::FindCoded(int code) const
{
    const auto it = FCoded.constFind(code);
    return it == FCoded.constEnd() ? nullptr : &it.value();
}
