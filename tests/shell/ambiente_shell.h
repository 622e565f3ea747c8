// A private station for the shell's tests: its own temporary folder (the settings file lives
// there), data folder and program configuration file, restored when the test ends.
#pragma once
#include "foundation/ljufnger_ini.h"
#include "platform/answerer.h"
#include "platform/folders.h"

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>

class AmbienteShell {
public:
    AmbienteShell()
    {
        SetUserTemporaryFolder(dir_.filePath(QStringLiteral("tmp")));
        SetUserDataFolder(dir_.filePath(QStringLiteral("dados")));
        configAnterior_ = qgetenv("LOJARA_CONFIG");
        qputenv("LOJARA_CONFIG", Configuracao().toLocal8Bit());
    }
    ~AmbienteShell()
    {
        SetModalRunner(nullptr);
        SetUserTemporaryFolder(QString());
        SetUserDataFolder(QString());
        if (configAnterior_.isEmpty())
            qunsetenv("LOJARA_CONFIG");
        else
            qputenv("LOJARA_CONFIG", configAnterior_);
    }
    QString Pasta() const { return dir_.path() + QStringLiteral("/"); }
    QString Configuracao() const { return dir_.filePath(QStringLiteral("lojara.conf")); }
    // Writes a value of the program configuration.
    void Configura(const QString &chave, const QString &valor)
    {
        QSettings config(Configuracao(), QSettings::IniFormat);
        config.setValue(chave, valor);
    }
    // Writes a key of the station's section "GERAL" of the settings file.
    static void Geral(const QString &chave, const QString &valor)
    {
        IniFile(ArquivoIni()).WriteString(QStringLiteral("GERAL"), chave, valor);
    }

private:
    QTemporaryDir dir_;
    QByteArray configAnterior_;
};
