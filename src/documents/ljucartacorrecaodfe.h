// TCartaCorrecaoDFe sends an NF-e correction letter of a sale document to the tax authority
// and asks for the print of its event, through the channel the configuration names
// (TT_CFG.SISDFE): the branch middleware or the file exchange with the external NF-e program.
// It reads the branch's configuration on a database connection of its own.
#pragma once
#include <QDateTime>
#include <QString>
#include <memory>

class Connection;
class Query;

class TCartaCorrecaoDFe {
public:
    // Opens the own connection (server "host[:port]", database, user, password, dialect 0
    // Oracle or 1 PostgreSQL); a failure raises TLojaraException.
    TCartaCorrecaoDFe(const QString &servidor, const QString &banco, const QString &usuario, const QString &senha,
                      quint8 tipoBanco);
    ~TCartaCorrecaoDFe();
    TCartaCorrecaoDFe(const TCartaCorrecaoDFe &) = delete;
    TCartaCorrecaoDFe &operator=(const TCartaCorrecaoDFe &) = delete;

    // The protocol and the date of the event of the last letter sent.
    const QString &ProtocoloEvento() const { return protocoloEvento_; }
    const QDateTime &DataEvento() const { return dataEvento_; }
    Connection &Conexao() const { return *conexao_; }

    // The branch's configuration (CGCFIL, UFLOJA, ESTIBG, SISDFE, IP_MIDDLE, PORTA_MIDDLE,
    // PATNFE and the server's DATEMI), not yet open; no row when the branch or its city is
    // missing.
    std::unique_ptr<Query> AbreConfiguracaoFilial(const QString &filial);
    // The series' external code (TD_SER.SEREXT); empty when the series is not registered.
    QString SerieExterna(const QString &serie);

    // Sends one letter: a correction text of at least 15 characters, an NF-e (model 55), the
    // branch's configuration, then the channel of SISDFE. Sets ProtocoloEvento and DataEvento
    // or raises TLojaraException (or the conversion error of a malformed number).
    void EnviaCartaCorrecao(const QString &filial, const QString &numeroECF, qint64 &sessao, bool sefaz,
                            const QString &texto, const QString &numeroNota, const QString &modelo,
                            const QString &serie);
    // Asks for the print of a letter's event: through the middleware; nothing for the NF-e
    // program.
    void ImprimeEvento(const QString &filial, const QString &numeroECF, qint64 &sessao, const QString &protocolo,
                       const QString &numeroNota, const QString &serie);

    // The channels, on an open configuration row.
    void EnviaPorMiddleware(Query &configuracao, const QString &filial, const QString &numeroECF, qint64 &sessao,
                            const QString &texto, const QString &numeroNota, const QString &serie);
    void EnviaPorArquivo(Query &configuracao, bool sefaz, const QString &texto, const QString &numeroNota,
                         const QString &serieExterna);
    void ImprimeEventoMiddleware(Query &configuracao, const QString &filial, const QString &numeroECF,
                                 qint64 &sessao, const QString &protocolo, const QString &numeroNota,
                                 const QString &serie);

private:
    // The open configuration row of the branch; raises when there is none.
    std::unique_ptr<Query> configuracao(const QString &filial);

    std::unique_ptr<Connection> conexao_;
    QString protocoloEvento_;
    QDateTime dataEvento_;
};
