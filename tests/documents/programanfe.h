// A stand-in for the external NF-e program: it writes answer files into the exchange folder at
// chosen tests of the wait, and counts the tests. The wait runs without an interval.
#pragma once
#include "documents/ljuretornonfe.h"

#include <QFile>
#include <QMap>
#include <QPair>
#include <QString>

class ProgramaNFe {
public:
    explicit ProgramaNFe(int testes = 30)
    {
        TRetornoNFE::Espera espera;
        espera.intervaloMs = 0;
        espera.testes = testes;
        espera.antesDoTeste = [this](int teste) {
            testes_ = teste;
            for (const auto &[caminho, conteudo] : respostas_.values(teste))
                Grava(caminho, conteudo);
        };
        TRetornoNFE::DefineEspera(espera);
    }
    ~ProgramaNFe() { TRetornoNFE::DefineEspera(TRetornoNFE::Espera()); }

    // Before test n, the file gets that content (replacing what it had).
    void Responde(int teste, const QString &caminho, const QByteArray &conteudo)
    {
        respostas_.insert(teste, {caminho, conteudo});
    }
    // The last test the wait made.
    int Testes() const { return testes_; }

    static void Grava(const QString &caminho, const QByteArray &conteudo)
    {
        QFile f(caminho);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(conteudo);
    }

private:
    QMultiMap<int, QPair<QString, QByteArray>> respostas_;
    int testes_ = 0;
};
