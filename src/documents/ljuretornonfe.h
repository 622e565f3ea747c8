// The file exchange with the external NF-e program: a correction letter goes as a request
// file into the branch's exchange folder (TD_FIL.PATNFE, a stored path mapped to this machine)
// and the program writes its answer file there, which is waited for and read strictly.
#pragma once
#include "documents/ljuretornostatusnfe.h"

#include <QDate>
#include <QString>
#include <functional>
#include <memory>

class TRetornoNFE {
public:
    TRetornoNFE() = delete;

    // How the answer is waited for: a number of tests, each after an interval, under a local
    // event loop (the windows keep painting; while an AnswerWait watches, the wait shows its
    // seconds and may be given up). A file found is read twice, the second time after
    // confirmacaoMs (intervaloMs when its last line has no line end), and taken only when both
    // reads agree. antesDoTeste, when set, runs just
    // before each test with its number (1-based), antesDaConfirmacao before the second read.
    struct Espera {
        int intervaloMs = 3000;
        int testes = 30;
        int confirmacaoMs = 500;
        std::function<void(int teste)> antesDoTeste;
        std::function<void(int teste)> antesDaConfirmacao;
    };
    // The largest answer file read: a longer one is refused without being read.
    static constexpr qint64 kLimiteArquivo = 10 * 1024 * 1024;
    static void DefineEspera(const Espera &espera);
    static const Espera &EsperaAtual();

    // The document the answer must be of; empty texts are not compared.
    struct Documento {
        QString cnpj;
        QString serie;
        QString numero;
    };

    // Raises TLojaraException when the folder is blank or does not exist on this machine.
    static void ValidaPasta(const QString &pasta);
    // "cc" + CNPJ (zeros to 14) + series (zeros to 3) + number (zeros to 9), each trimmed.
    static QString NomeArquivo(const QString &cnpj, const QString &serie, const QString &numero);
    // Deletes base + ".erp", ".cce", ".cce.ok", ".ok" and ".erro" where they exist.
    static void ApagaArquivos(const QString &base);
    // ValidaPasta, ApagaArquivos, then writes the request (six lines ended by CR LF; only the
    // correction text, line 5, in UTF-8). A file error raises TLojaraException.
    static void GravaArquivoCorrecao(const QString &cnpj, const QString &serie, bool sefaz, const QString &texto,
                                     const QString &pasta, const QString &numero);
    // ValidaPasta, waits for the answer and reads it (LeArquivoRetorno), then appends ".ok" to
    // the answer's name (failures ignored). Null when no answer came.
    static std::unique_ptr<TRetornoStatusNFE> LeRetornoCorrecao(const QString &cnpj, const QString &serie,
                                                                const QString &pasta, const QString &numero);
    // Waits for the answer file and reads it. A file counts only when two reads of it agree
    // (an interval apart when its last line has no line end), it is UTF-8, has a whole
    // <cstat>, has a protocol of 15 digits and a valid date when accepted, and names the
    // document asked for (when given); a
    // failing or changing file is read again at the next test (it may be half written), and
    // one unchanged and still failing (or failing at the last test) raises TLojaraException
    // naming the file and the fault, as does a file past kLimiteArquivo at once. Null when no
    // file came; EEsperaInterrompida when the user gave the wait up before a sound answer.
    static std::unique_ptr<TRetornoStatusNFE> LeArquivoRetorno(const QString &caminho,
                                                               const Documento &documento = Documento());

    // The day of an answer's <data>: the program's short date, optionally followed by a time;
    // invalid otherwise.
    static QDate DataRetorno(const QString &texto);
};
