// A stand-in for the external NF-e program: it writes answer files into the exchange folder at
// chosen tests of the wait (or between a test's two reads of a file), and counts the tests;
// the test's own steps may run at a test too (a user giving the wait up, say). The wait runs
// without an interval.
#pragma once
#include "documents/ljuretornonfe.h"

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QMap>
#include <QPair>
#include <QString>
#include <functional>

class ProgramaNFe {
public:
    explicit ProgramaNFe(int testes = 30)
    {
        TRetornoNFE::Espera espera;
        espera.intervaloMs = 0;
        espera.confirmacaoMs = 0;
        espera.testes = testes;
        espera.antesDoTeste = [this](int teste) {
            testes_ = teste;
            for (const auto &[caminho, conteudo] : respostas_.values(teste))
                Grava(caminho, conteudo);
            for (const auto &acao : acoes_.values(teste))
                acao();
        };
        espera.antesDaConfirmacao = [this](int teste) {
            for (const auto &[caminho, conteudo] : naConfirmacao_.values(teste))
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
    // Between the two reads of test n, the file gets that content.
    void RespondeNaConfirmacao(int teste, const QString &caminho, const QByteArray &conteudo)
    {
        naConfirmacao_.insert(teste, {caminho, conteudo});
    }
    // Before test n (after its file was written), the action runs.
    void Ao(int teste, const std::function<void()> &acao) { acoes_.insert(teste, acao); }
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
    QMultiMap<int, QPair<QString, QByteArray>> naConfirmacao_;
    QMultiMap<int, std::function<void()>> acoes_;
    int testes_ = 0;
};
