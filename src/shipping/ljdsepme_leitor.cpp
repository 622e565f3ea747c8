// The data of the picking scanner: the picker found by external code and checked by password,
// a scanned code turned into a grade reference, and each count written at once: a product's
// delivery items locked in a short transaction, the scan spread over their stored counts, the
// changed counts written and committed, so two stations counting one document never lose or
// double a count.
#include "shipping/ljdsepme.h"

#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_usuarios.h"
#include "platform/data/unitofwork.h"
#include "platform/exception.h"
#include "shipping/ljdsepme_interno.h"

#include <cmath>
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The picker: the legacy digests of the branch and code found by the external code, or the MD5
// digest of the password.
const QString kSqlSeparador = uR"(SELECT FILUSU, CODUSU, PERMISSOESUSUARIO(FILUSU, CODUSU) AS PERMIS
  FROM TT_USU
 WHERE CODEXT = :CODEXT AND SENHA1 = :SENHA1 AND SENHA2 = :SENHA2
UNION ALL
SELECT FILUSU, CODUSU, PERMISSOESUSUARIO(FILUSU, CODUSU) AS PERMIS
  FROM TT_USU
 WHERE CODEXT = :CODEXT AND CSENHA = :CSENHA)"_s;

// The grade reference of a code: a barcode first (as stored, then the digits of one typed
// without its leading zeros or as a GTIN-14), then a grade reference, then a basic reference,
// of grade items that own a barcode.
const QString kSqlReferencia = uR"(SELECT REFPRO FROM (
SELECT 1 AS ORDEM, GRA.REFPRO
  FROM TT_EAN EAN
 INNER JOIN TT_GRA GRA ON GRA.FILMAT = EAN.FILMAT AND GRA.CODMAT = EAN.CODMAT
                      AND GRA.CODCOR = EAN.CODCOR AND GRA.CODTAM = EAN.CODTAM
 WHERE EAN.CODEAN = :CODIGO
UNION ALL
SELECT 2, GRA.REFPRO
  FROM TT_EAN EAN
 INNER JOIN TT_GRA GRA ON GRA.FILMAT = EAN.FILMAT AND GRA.CODMAT = EAN.CODMAT
                      AND GRA.CODCOR = EAN.CODCOR AND GRA.CODTAM = EAN.CODTAM
 WHERE LTRIM(EAN.CODEAN, '0') = LTRIM(:CODIGO, '0') AND LTRIM(:CODIGO, '0') ~ '^[0-9]+$'
UNION ALL
SELECT 3, GRA.REFPRO
  FROM TT_GRA GRA
 WHERE GRA.REFPRO = :CODIGO
   AND EXISTS (SELECT 1 FROM TT_EAN EAN WHERE EAN.FILMAT = GRA.FILMAT AND EAN.CODMAT = GRA.CODMAT
                                         AND EAN.CODCOR = GRA.CODCOR AND EAN.CODTAM = GRA.CODTAM)
UNION ALL
SELECT 4, GRA.REFPRO
  FROM TT_PRO PRO
 INNER JOIN TT_GRA GRA ON GRA.FILMAT = PRO.FILMAT AND GRA.CODMAT = PRO.CODMAT
 WHERE PRO.REFBAS = :CODIGO
   AND EXISTS (SELECT 1 FROM TT_EAN EAN WHERE EAN.FILMAT = GRA.FILMAT AND EAN.CODMAT = GRA.CODMAT
                                         AND EAN.CODCOR = GRA.CODCOR AND EAN.CODTAM = GRA.CODTAM)
) R ORDER BY ORDEM, REFPRO LIMIT 1)"_s;

// A product's delivery items by key (arrays of the branches and numbers), in key order, so two
// stations lock them one after another in the same order.
const QString kSqlContagens = uR"(SELECT FILVOL, SEQUEN, CONTEM, CONFERIDO
  FROM TT_IVO
 WHERE (FILVOL, SEQUEN) IN (SELECT L.F, L.S
                              FROM UNNEST(CAST(:FILVOL AS CHAR(3)[]), CAST(:SEQUEN AS CHAR(10)[])) AS L(F, S))
 ORDER BY FILVOL, SEQUEN)"_s;
const QString kSqlTravaContagem = kSqlContagens + u"\n   FOR UPDATE"_s;

// An array literal of texts, each quoted.
QString ArrayTexto(const QStringList &valores)
{
    QStringList itens;
    for (QString v : valores)
        itens << u'"' + v.replace(u"\\"_s, u"\\\\"_s).replace(u"\""_s, u"\\\""_s) + u'"';
    return u'{' + itens.join(u',') + u'}';
}

double Arredonda(double v) { return ArredondaDecimais(v, 4); }

QString Chave(const QString &filvol, const QString &sequen) { return filvol + u'|' + sequen; }

}  // namespace

void TdmSeparacaoMer::criaLeitor()
{
    qr_Separador = separacao_interno::NovaQuery(this, u"qr_Separador"_s, kSqlSeparador);
    qr_Referencia = separacao_interno::NovaQuery(this, u"qr_Referencia"_s, kSqlReferencia);
    qr_TravaContagem = separacao_interno::NovaQuery(this, u"qr_TravaContagem"_s, kSqlTravaContagem);
    qr_Contagens = separacao_interno::NovaQuery(this, u"qr_Contagens"_s, kSqlContagens);
}

// ---------------------------------------------------------------- the picker

bool TdmSeparacaoMer::LocalizaUsuario(const QString &codigoExterno, QString &filusu, QString &codusu)
{
    Conexao();
    separacao_interno::Reabre(qr_NomeUsu, {{u"CODEXT"_s, codigoExterno}});
    const bool achou = !qr_NomeUsu->IsEmpty();
    filusu = achou ? qr_NomeUsu->FieldByName(u"FILUSU"_s).AsString() : QString();
    codusu = achou ? qr_NomeUsu->FieldByName(u"CODUSU"_s).AsString() : QString();
    qr_NomeUsu->Close();
    return achou;
}

bool TdmSeparacaoMer::ConfereSeparador(const QString &codigoExterno, const QString &filusu, const QString &codusu,
                                       const QString &senha, QString &permissoes)
{
    Conexao();
    const DigestosSenha digestos = CalculaDigestosSenha(filusu, codusu, senha);
    Query *q = qr_Separador;
    q->Close();
    q->ParamByName(u"CODEXT"_s).SetValue(codigoExterno);
    const auto digest = [q](const QString &nome, const QString &valor) {
        if (valor.isEmpty())
            q->ParamByName(nome).Clear();   // matches nothing
        else
            q->ParamByName(nome).SetValue(valor);
    };
    digest(u"SENHA1"_s, digestos.senha1);
    digest(u"SENHA2"_s, digestos.senha2);
    digest(u"CSENHA"_s, digestos.csenha);
    q->Open();
    const bool achou = !q->IsEmpty();
    permissoes = achou ? q->FieldByName(u"PERMIS"_s).AsString() : QString();
    q->Close();
    return achou;
}

QString TdmSeparacaoMer::ReferenciaDoCodigo(const QString &codigo)
{
    Conexao();
    separacao_interno::Reabre(qr_Referencia, {{u"CODIGO"_s, codigo}});
    const QString referencia = qr_Referencia->IsEmpty() ? QString() : qr_Referencia->FieldByName(u"REFPRO"_s).AsString();
    qr_Referencia->Close();
    return referencia;
}

// ---------------------------------------------------------------- counts

void EspalhaContagem(std::vector<LinhaContagem> &linhas, double quantidade, bool falta)
{
    double s = falta ? std::fabs(quantidade) : quantidade;
    for (LinhaContagem &l : linhas) {
        if (s == 0)
            break;
        if (s > 0) {
            if (Arredonda(l.contagem + l.emFalta) >= Arredonda(l.quantidade))
                continue;   // full
            const double aberto = l.quantidade - l.contagem - l.emFalta;
            double toma;
            if (s <= aberto) {
                toma = s;
                s = 0;
            } else {
                toma = aberto;
                s -= aberto;
            }
            (falta ? l.emFalta : l.contagem) += toma;
        } else if (l.contagem > 0) {
            double toma;
            if (l.contagem >= -s) {
                toma = s;
                s = 0;
            } else {
                toma = -l.contagem;
                s += l.contagem;
            }
            l.contagem += toma;
        }
    }
    // what is left when the lines are exhausted is dropped
}

double SaldoAContar(const std::vector<LinhaContagem> &linhas)
{
    double saldo = 0;
    for (const LinhaContagem &l : linhas)
        saldo += l.quantidade - l.contagem - l.emFalta;
    return saldo;
}

namespace {

// The counts (CONTEM, or CONFERIDO) the open query read, by key.
QHash<QString, double> ContagensPorChave(Query &q, bool conferencia)
{
    QHash<QString, double> lidas;
    const QString campo = conferencia ? u"CONFERIDO"_s : u"CONTEM"_s;
    for (q.First(); !q.Eof(); q.Next())
        lidas.insert(Chave(q.FieldByName(u"FILVOL"_s).AsString(), q.FieldByName(u"SEQUEN"_s).AsString()),
                     q.FieldByName(campo).AsFloat());
    q.Close();
    return lidas;
}

void AbreContagens(Query *q, const std::vector<LinhaContagem> &linhas)
{
    QStringList filiais, sequencias;
    for (const LinhaContagem &l : linhas) {
        filiais << l.filvol;
        sequencias << l.sequen;
    }
    separacao_interno::Reabre(q, {{u"FILVOL"_s, ArrayTexto(filiais)}, {u"SEQUEN"_s, ArrayTexto(sequencias)}});
}

}  // namespace

TdmSeparacaoMer::ResultadoContagem TdmSeparacaoMer::GravaContagem(std::vector<LinhaContagem> &linhas,
                                                                   const PedidoContagem &pedido)
{
    Connection &c = Conexao();
    UnitOfWork unidade(c);
    AbreContagens(qr_TravaContagem, linhas);
    const QHash<QString, double> lidas = ContagensPorChave(*qr_TravaContagem, pedido.conferencia);
    std::vector<double> guardadas;
    for (const LinhaContagem &l : linhas) {
        const auto i = lidas.constFind(Chave(l.filvol, l.sequen));
        if (i == lidas.constEnd())
            throw EDatabaseError(u"O item de entrega %1 %2 não foi encontrado: outra estação alterou o documento."_s
                                     .arg(l.filvol, l.sequen.trimmed()));
        guardadas.push_back(*i);
    }

    std::vector<LinhaContagem> novas = linhas;
    for (size_t i = 0; i < novas.size(); ++i)
        novas[i].contagem = pedido.zera ? 0 : guardadas[i];
    if (pedido.limita && !pedido.falta && pedido.quantidade > 0 && SaldoAContar(novas) < pedido.quantidade) {
        linhas = novas;   // nothing written: the transaction ends with the unit
        return ResultadoContagem::Ultrapassou;
    }
    EspalhaContagem(novas, pedido.quantidade, pedido.falta);

    Query *grava = pedido.conferencia ? qr_atualiza_conferido : qr_atualiza;
    const QString campo = pedido.conferencia ? u"CONFERIDO"_s : u"CONTEM"_s;
    for (size_t i = 0; i < novas.size(); ++i) {
        if (Arredonda(novas[i].contagem) == Arredonda(guardadas[i]))
            continue;
        grava->ParamByName(campo).SetValue(QString::number(Arredonda(novas[i].contagem), 'f', 4));
        grava->ParamByName(u"FILVOL"_s).SetValue(novas[i].filvol);
        grava->ParamByName(u"SEQUEN"_s).SetValue(novas[i].sequen);
        grava->ExecSQL();
    }
    unidade.Commit();
    linhas = std::move(novas);
    return ResultadoContagem::Gravada;
}

void TdmSeparacaoMer::LeContagens(std::vector<LinhaContagem> &linhas, bool conferencia)
{
    if (linhas.empty())
        return;
    Conexao();
    AbreContagens(qr_Contagens, linhas);
    const QHash<QString, double> lidas = ContagensPorChave(*qr_Contagens, conferencia);
    for (LinhaContagem &l : linhas)
        l.contagem = lidas.value(Chave(l.filvol, l.sequen), l.contagem);
}
