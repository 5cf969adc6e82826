#pragma once

#include "protocol/ResultSet.h"

#include <QHash>
#include <QString>
#include <functional>

class TCallContext;

// A coded message as the client sent it: an id with a text, or with a FastAdd list.
struct TCodedRequest {
    int Code = 0;
    QString Text;
    TParamList Params;
    bool HasParams = false;
    bool Reply = false; // the sender waits for a reply list
};

using TMethodHandler = std::function<void(TCallContext&)>;
using TCodedHandler = std::function<void(TCallContext&, const TCodedRequest&)>;

// The server methods ("Module.Method") and coded-message handlers, looked up by name or
// id instead of a switch. Module and method names match without regard to case.
class TModuleRegistry {
public:
    void AddMethod(const QString& module, const QString& method, TMethodHandler handler);
    // Makes the module answer under another name as well.
    void AddAlias(const QString& alias, const QString& module);
    // "Module.Method"; null when unknown.
    const TMethodHandler* FindMethod(const QString& qualifiedName) const;

    void AddCoded(int code, TCodedHandler handler);
    const TCodedHandler* FindCoded(int code) const;

private:
    QString ModuleOf(const QString& name) const;

    QHash<QString, TMethodHandler> FMethods; // key: "module.method" in lower case
    QHash<QString, QString> FAliases;        // lower-case alias -> lower-case module
    QHash<int, TCodedHandler> FCoded;
};
