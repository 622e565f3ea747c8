// The answer of the external NF-e program to a correction letter, as read from its answer
// file: one text per tag of the file.
#pragma once
#include <QString>

struct TRetornoStatusNFE {
    QString Versao;    // <versao>
    QString CNPJ;      // <cnpj>
    QString Serie;     // <serie>
    QString NNF;       // <nnf>
    QString CStat;     // <cstat>: the status code, a whole number as text
    QString Data;      // <dataemissao> or <data>, the later line
    QString NProt;     // <nprot>: the event protocol
    QString ChNFe;     // <chnfe>: the access key
    QString XMotivo;   // <xmotivo> and the untagged lines after it

    // Status codes of a correction letter.
    static constexpr int kRejeitada = 1;
    static constexpr int kAceita = 2;
    static constexpr int kNaoEnviada = 5;
    static constexpr int kErroImportacao = 8;

    // An event protocol as the tax authority gives it: 15 digits.
    static constexpr int kDigitosProtocolo = 15;
    static bool ProtocoloValido(const QString &protocolo)
    {
        if (protocolo.size() != kDigitosProtocolo)
            return false;
        for (const QChar c : protocolo)
            if (c < u'0' || c > u'9')
                return false;
        return true;
    }
};
