// The label screen's print data: the print buffer filled from the list, the characteristics of
// the label row the report reads, and the layout file of a label layout code.
#include "shipping/ljdetqpr.h"

#include "foundation/ljucaminhos.h"
#include "foundation/ljufnger_config.h"
#include "foundation/ljufnger_saldos.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/folders.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Reads a column of the current row as text. A column the query lacks reads as empty instead of
// raising, so a key built from it still has its four parts.
QString Texto(const Query &q, const char *campo)
{
    const Field *f = q.FindField(QString::fromLatin1(campo));
    return f ? f->AsString() : QString();
}

}  // namespace

// Examples of the rounding: 2.5 gives 2, 3.5 gives 4, and 0.5 passes the test for positive values
// but still gives 0 labels.
int EtiquetasDaLinha(const Field &quantidade)
{
    if (quantidade.IsNull())
        return 0;
    // a number column holds its value exactly; a text column holds what was typed, read as
    // every typed number is read
    bool ok = quantidade.IsNumeric();
    // For a numeric column ok is already true and stays so; otherwise ReadNumber overwrites it
    // with whether the text could be read as a number.
    const double valor = ok ? quantidade.AsFloat() : Field::ReadNumber(quantidade.AsString(), &ok).toDouble();
    if (!ok || !std::isfinite(valor) || valor <= 0)
        return 0;
    // to nearest, ties to even (the processor's rounding mode)
    return int(std::min(std::nearbyint(valor), double(std::numeric_limits<int>::max())));
}

// Needs BuildSearch to have run, since that stores the statement and parameter values used here.
// Closing first also forgets the characteristics keys and restarts the statement count for the new
// print.
void TdmEtiquetasProd::AbreImpressao()
{
    FechaImpressao();
    qrImpressao->SQL().SetText(printBufferSql_);
    // The parameters are named by the statement, so the values go in only after its text is set.
    for (auto it = printBufferParams_.cbegin(); it != printBufferParams_.cend(); ++it)
        qrImpressao->ParamByName(it.key()).SetValue(it.value());
    qrImpressao->Open();
}

void TdmEtiquetasProd::FechaImpressao()
{
    for (Query *q : {qrImpressao, qr_CaracterizacaoPro, qr_CaracterizacaoGra, qr_CaracterizacaoCli,
                     qr_CaracterizacaoEnd})
        q->Close();
    // The remembered keys go together with the closed queries, so the next print opens each
    // characteristics query afresh.
    chavesCaracteristicas_.clear();
    comandosCaracteristicas_ = 0;
}

void TdmEtiquetasProd::MontaEtiquetas()
{
    Query &lista = *DinProduto, &etiquetas = *qrImpressao;
    // Neither the list's grid nor the characteristics follow the rows while they are copied.
    const QSignalBlocker listaQuieta(lista), etiquetasQuietas(etiquetas);
    // The handler is detached because every Append and Post would otherwise move the buffer and
    // could reopen the four characteristics queries per label. The guard puts it back on every way
    // out, exceptions included.
    const auto aoRolar = std::exchange(etiquetas.AfterScroll, nullptr);
    const auto religa = qScopeGuard([&] { etiquetas.AfterScroll = aoRolar; });

    // Each label column and the list column of the same name.
    std::vector<const Field *> origem(size_t(etiquetas.FieldCount()), nullptr);
    int vlrunt = -1;
    for (int i = 0; i < etiquetas.FieldCount(); ++i) {
        const QString nome = etiquetas.Fields(i).FieldName();
        // Matched once, before the loop: the Field pointers stay the same and give the values of
        // whichever row the list stands on. A label column without a counterpart stays null here
        // and is skipped in the copy.
        origem[size_t(i)] = lista.FindField(nome);
        if (nome.compare(u"VLRUNT"_s, Qt::CaseInsensitive) == 0)
            vlrunt = i;
    }
    const Field *quantidade = lista.FindField(u"QTDETI"_s);
    const Field *fatcon = lista.FindField(u"FATCON"_s);
    const Field *precov = lista.FindField(u"PRECOV"_s);

    for (lista.First(); !lista.Eof(); lista.Next()) {
        // Without a QTDETI column no row yields labels.
        const int n = quantidade ? EtiquetasDaLinha(*quantidade) : 0;
        const bool unitario = vlrunt >= 0 && fatcon && precov && fatcon->AsFloat() > 0;
        // With PRECOV 12.00 and FATCON 6 each label gets VLRUNT 2.00; a null PRECOV gives a null
        // VLRUNT rather than 0.
        const QVariant precoUnitario =
            unitario ? (precov->IsNull() ? QVariant() : QVariant(precov->AsFloat() / fatcon->AsFloat())) : QVariant();
        for (int k = 0; k < n; ++k) {
            etiquetas.Append();
            for (int i = 0; i < etiquetas.FieldCount(); ++i)
                if (origem[size_t(i)])
                    etiquetas.Fields(i).SetValue(origem[size_t(i)]->Value());
            // Comes after the column copy so that the computed price replaces any VLRUNT copied
            // from the list. When FATCON is not above 0 the copied value stands.
            if (unitario)
                etiquetas.Fields(vlrunt).SetValue(precoUnitario);
            etiquetas.Post();
        }
    }
    // The scroll handler is still detached at this point, so this move does not load the first
    // label's characteristics.
    if (!etiquetas.IsEmpty())
        etiquetas.First();
}

void TdmEtiquetasProd::qrImpressaoAfterScroll()
{
    const Query &e = *qrImpressao;
    if (!e.Active() || e.IsEmpty())
        return;
    // Opens a characteristics query on the statement built for the key, unless it already
    // stands on that key.
    const auto reabre = [this](Query *q, QChar uso, const QStringList &chave, const std::function<QString()> &comando) {
        // Consecutive labels of one list row share their keys, so 50 copies of a product open its
        // queries once. A query with no remembered key gives an empty list, which never equals a
        // four-part key.
        if (q->Active() && chavesCaracteristicas_.value(q) == chave)
            return;
        q->Close();
        // The old key is dropped before anything can raise, and the new one is stored only after
        // Open succeeds, so a failed opening is tried again on the next scroll.
        chavesCaracteristicas_.remove(q);
        const QString sql = comando();
        // building it read the key's values when the use has characteristics and the key is set
        if (!CaracteristicasCarregadas(uso).isEmpty() && !chave.join(QString()).trimmed().isEmpty())
            ++comandosCaracteristicas_;
        // With no statement the query stays closed and no key is remembered, so the previous
        // label's characteristics are not shown and the next scroll builds the statement again.
        if (sql.isEmpty())
            return;
        q->SQL().SetText(sql);
        q->Open();
        ++comandosCaracteristicas_;
        chavesCaracteristicas_.insert(q, chave);
    };
    // the product's key, and the partner's with the label row's branch and address number
    const QStringList p{Texto(e, "FILMAT"), Texto(e, "CODMAT"), Texto(e, "CODCOR"), Texto(e, "CODTAM")};
    const QStringList c{Texto(e, "FILCLI"), Texto(e, "CODCLI"), Texto(e, "CODFIL"), Texto(e, "NUMEND")};
    // Product and grade item share one key list, as do partner and address below; the keys are
    // remembered per query, so the uses do not mix.
    reabre(qr_CaracterizacaoPro, u'P', p, [&] { return SQLCaracteristicasProduto(p[0], p[1], p[2], p[3]); });
    reabre(qr_CaracterizacaoGra, u'G', p, [&] { return SQLCaracteristicasGrade(p[0], p[1], p[2], p[3]); });
    reabre(qr_CaracterizacaoCli, u'C', c, [&] { return SQLCaracteristicasCliente(c[0], c[1], c[2], c[3]); });
    reabre(qr_CaracterizacaoEnd, u'E', c, [&] { return SQLCaracteristicasEndereco(c[0], c[1], c[2], c[3]); });
}

QString ArquivoLayoutEtiqueta(const QString &codigo)
{
    const QString formato = codigo.trimmed();
    // Compared as text after trimming: " 0 " means the built-in layout, while "00" goes on to be
    // looked up as code 0.
    if (formato == u"0"_s)
        return QString();
    if (formato.isEmpty())
        throw Exception(u"Formato de etiqueta não informado."_s);
    bool numero = false;
    const int codtab = formato.toInt(&numero);
    QString arquivo;
    bool existe = false;
    // A code that is not a whole number skips the lookup and ends in the same "não cadastrado"
    // error as an unknown one.
    if (numero) {
        Query q(&SharedDatabase());
        q.SQL().SetText(u"SELECT RBFILE FROM TD_ETI WHERE CODTAB = :CODTAB"_s);
        q.ParamByName(u"CODTAB"_s).SetAsInteger(codtab);
        q.Open();
        existe = !q.IsEmpty();
        if (existe)
            arquivo = q.FieldByName(u"RBFILE"_s).AsString().trimmed();
    }
    if (!existe)
        throw Exception(u"Formato de etiqueta %1 não cadastrado."_s.arg(formato));
    if (arquivo.isEmpty())
        throw Exception(u"O formato de etiqueta %1 não tem arquivo de layout."_s.arg(formato));
    QString pasta = DiretorioRelatorios();
    if (!pasta.endsWith(u'\\') && !pasta.endsWith(u'/'))
        pasta += u'\\';
    const QString caminho = MapStoredPath(pasta + arquivo);
    if (!QFileInfo(caminho).isFile())
        throw Exception(u"Arquivo de layout da etiqueta não encontrado: %1"_s.arg(caminho));
    return caminho;
}

QStringList CamposDosLayoutsEtiqueta(Connection &conexao)
{
    QStringList campos;
    try {
        Query q(&conexao);
        q.SQL().SetText(u"SELECT RBPATH FROM TT_CFG"_s);
        q.Open();
        QString pasta = q.IsEmpty() ? QString() : q.FieldByName(u"RBPATH"_s).AsString().trimmed();
        // A missing configuration row and a blank RBPATH both fall back to the program folder.
        if (pasta.isEmpty())
            pasta = ProgramFolder();
        if (!pasta.endsWith(u'\\') && !pasta.endsWith(u'/'))
            pasta += u'\\';
        q.Close();
        q.SQL().SetText(u"SELECT RBFILE FROM TD_ETI WHERE ETIATI = 'T' AND RBFILE IS NOT NULL"_s);
        q.Open();
        // Anchored to the line start, so Field = "codmat" gives CODMAT while a line starting with
        // DataField does not match. Empty quotes do not match either.
        static const QRegularExpression campo(uR"re(^\s*Field\s*=\s*"([^"]+)")re"_s,
                                              QRegularExpression::MultilineOption);
        for (q.First(); !q.Eof(); q.Next()) {
            QFile arquivo(MapStoredPath(pasta + q.FieldByName(u"RBFILE"_s).AsString().trimmed()));
            if (!arquivo.open(QIODevice::ReadOnly))
                continue;
            const QString texto = QString::fromUtf8(arquivo.readAll());
            for (auto it = campo.globalMatch(texto); it.hasNext();) {
                const QString nome = it.next().captured(1).trimmed().toUpper();
                if (!nome.isEmpty() && !campos.contains(nome))
                    campos << nome;
            }
        }
    } catch (const Exception &) {
        // without the layouts' fields the list has the built-in label's
    }
    // The list is declared outside the try, so fields gathered before an Exception are still
    // returned. Each name appears once, in the order first met.
    return campos;
}
