#pragma once

// The root of every object that streams its properties or copies itself
// from another object with Assign.

#include <QObject>
#include <QString>

namespace tabulix {

class TPropertyTable;

class TPersistent : public QObject {
    Q_OBJECT
public:
    explicit TPersistent(QObject *parent = nullptr);
    ~TPersistent() override;

    // Copies `source` into this object. The base asks the source to copy
    // itself (AssignTo); an unsupported pair raises EConvertAssignError
    // "Cannot assign a <source class> to a <this class>".
    virtual void Assign(const TPersistent *source);

    // The class name as streams store it (without the C++ namespace).
    QString ClassName() const;
    static QString ClassNameOf(const QMetaObject *meta);

    // The owner that the streaming error texts and collections refer to.
    virtual TPersistent *GetOwner() const { return nullptr; }

    // Adds to the class's property table what Qt's property system lacks:
    // defaults, stored rules, kinds, enumeration words and binary data.
    // Overrides call the base class first. The table is built once per
    // class, so the declarations must not depend on the object's state
    // (stored rules are functions of the object and may).
    virtual void DefineProperties(TPropertyTable &table) const;

protected:
    // Copies this object into `dest`; the base fails with the assignment error.
    virtual void AssignTo(TPersistent *dest) const;
    [[noreturn]] void AssignError(const TPersistent *source) const;
};

} // namespace tabulix
