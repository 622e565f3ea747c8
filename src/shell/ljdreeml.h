// TdmRelacaoEmails: the queries of the e-mail queue dialog: the partner's known addresses,
// the recipient list the user edits, the sender, the sequence of the queue and the
// attachment rows.
#pragma once
#include "platform/data/query.h"

#include <QObject>
#include <QString>
#include <QStringList>

class TLOJARAUpdateSQL;

class TdmRelacaoEmails : public QObject {
    Q_OBJECT
public:
    explicit TdmRelacaoEmails(QObject *owner = nullptr);
    ~TdmRelacaoEmails() override;

    Query *qr_Emails = nullptr;     // lookup list of the recipient column
    Query *qr_EmailCli = nullptr;   // the same addresses with their order number
    Query *qr_RelEmail = nullptr;   // the recipients (E_MAIL), in memory
    Query *qrUsuario = nullptr;     // the logged user's E_MAIL
    Query *qrDin_SeqMail = nullptr; // next value of "sqmai"
    Query *qrAnexos = nullptr;      // cached attachment rows of TT_ANX
    Query *qr_cfg = nullptr;        // TT_CFG.PATH_ARQUIVOS
    TLOJARAUpdateSQL *upAnexos = nullptr;

    // Opens qr_Emails and qr_EmailCli for the partner and an empty recipient list.
    void AbreConsultas(const QString &filcli, const QString &codcli);
    // Adds an empty recipient row at the end for the user to fill (kept until it is saved).
    void IncluiLinha();
    // Posts a recipient being edited; a row without an address is cancelled silently.
    void PostaDestinatario();
    // The recipients' addresses, in the list's order.
    QStringList Destinatarios();
    // The next value of "sqmai", padded on the left with blanks to 10 characters.
    QString ProximaSequencia();
    // The logged user's address; empty when none is recorded.
    QString EmailRemetente();
    void FechaConsultas();
    // Points the queries at the session's shared database.
    void LigaBanco();

private:
    bool permiteLinhaVazia_ = false;
};
