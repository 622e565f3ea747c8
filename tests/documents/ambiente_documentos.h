// A private station for the documents tests: its own data folder (the dated log goes there),
// program configuration with the middleware's test password, the test signature key, and the
// NF-e program's default wait, all restored when the test ends.
#pragma once
#include "documents/ljuclientws.h"
#include "documents/ljuretornonfe.h"
#include "foundation/ljucaminhos.h"
#include "foundation/ljusegurdll.h"
#include "platform/exception.h"
#include "platform/folders.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QIODevice>
#include <QList>
#include <QPair>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>

// The message of the call's exception, or empty when it returns.
template <typename F>
QString erroDe(F chamada)
{
    try {
        chamada();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QString();
}

// Secrets of the tests alone.
inline const QString kSenhaTeste = QStringLiteral("246810");
inline const QString kChaveTeste = QStringLiteral("chave-de-teste-0");

class AmbienteDocumentos {
public:
    AmbienteDocumentos()
    {
        SetUserDataFolder(dir_.filePath(QStringLiteral("dados")));
        configAnterior_ = qgetenv("LOJARA_CONFIG");
        qputenv("LOJARA_CONFIG", dir_.filePath(QStringLiteral("lojara.conf")).toLocal8Bit());
        Configura(kConfigSenhaMiddleware, kSenhaTeste);
        frasesAnteriores_ = CurrentSigningPassPhrases();
        SigningPassPhrases frases;
        frases.phrases[0] = kChaveTeste;
        SetSigningPassPhrases(frases);
        esperaAnterior_ = TRetornoNFE::EsperaAtual();
    }
    ~AmbienteDocumentos()
    {
        TRetornoNFE::DefineEspera(esperaAnterior_);
        SetSigningPassPhrases(frasesAnteriores_);
        SetUserDataFolder(QString());
        if (configAnterior_.isEmpty())
            qunsetenv("LOJARA_CONFIG");
        else
            qputenv("LOJARA_CONFIG", configAnterior_);
    }

    QString Pasta() const { return dir_.path() + QStringLiteral("/"); }
    // Writes (or, with an empty value, removes) a key of the program configuration.
    void Configura(const QString &chave, const QString &valor)
    {
        QSettings config(dir_.filePath(QStringLiteral("lojara.conf")), QSettings::IniFormat);
        if (valor.isEmpty())
            config.remove(chave);
        else
            config.setValue(chave, valor);
    }
    void SemChaveAssinatura() { SetSigningPassPhrases(SigningPassPhrases()); }
    // Everything the dated logs hold so far.
    QString Log() const
    {
        QString texto;
        QDirIterator it(dir_.filePath(QStringLiteral("dados/Logs")), {QStringLiteral("*.log")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly))
                texto += QString::fromUtf8(f.readAll());
        }
        return texto;
    }

private:
    QTemporaryDir dir_;
    QByteArray configAnterior_;
    SigningPassPhrases frasesAnteriores_;
    TRetornoNFE::Espera esperaAnterior_;
};

// A folder of the test standing for a share that the database names the Windows way
// ("\\SERVIDOR\NFE"): the path mapping points the stored name at it while the object lives.
class Compartilhamento {
public:
    Compartilhamento(const AmbienteDocumentos &ambiente, const QString &armazenada)
        : local_(ambiente.Pasta() + QStringLiteral("nfe")), anterior_(PathMappings())
    {
        QDir().mkpath(local_);
        SetPathMappings({{armazenada, local_}});
    }
    ~Compartilhamento() { SetPathMappings(anterior_); }
    const QString &Local() const { return local_; }
    QString Arquivo(const QString &nome) const { return local_ + QLatin1Char('/') + nome; }

private:
    QString local_;
    QList<QPair<QString, QString>> anterior_;
};
