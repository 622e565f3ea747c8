// The error raised by the private-connection factory and helper.
#pragma once
#include "platform/exception.h"

// Carries a failure message and, when built from another exception, copies of that one's class
// name and message, so the cause stays readable after the original is gone; otherwise both stay
// empty.
class ErroConexaoPrivada : public Exception {
public:
    explicit ErroConexaoPrivada(const QString &message) : Exception(message) {}
    ErroConexaoPrivada(const QString &message, const Exception &cause)
        : Exception(message), causeClass_(cause.ClassName()), causeMessage_(cause.Message()) {}
    const QString &CauseClass() const { return causeClass_; }
    const QString &CauseMessage() const { return causeMessage_; }

private:
    QString causeClass_, causeMessage_;
};
