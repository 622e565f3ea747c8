/*
 * Recalculates one work row in two passes and writes the outcome back into it. The first pass runs
 * with a multiplier of 1 and stores costs, shares, price, profit and markup; the second builds a
 * new calculator from the row as the first left it, applies MULTIP and stores the multiplied and
 * the suggested price. The passes therefore cannot be swapped or run from one shared calculator.
 * The row itself is the state they share, so a failure in either pass undoes the writes of both.
 */
#include "pricing/ljuhelperfpv.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_mensagem.h"
#include "platform/data/connection.h"
#include "platform/data/query.h"

#include <QScopeGuard>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <utility>
#include <vector>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Inputs and shares pass through this one rounding, so both passes start from values of the same
// precision.
double R4(double valor) { return ArredondaDecimais(valor, 4); }

// Each purchase-value share and the row value it is the share of.
const std::pair<const char *, const char *> kParticipacoesCompra[] = {
    {"PARVLR", "VLRUNI"},        {"PARDES", "DESITE"},      {"PARDESESP", "VLRDESESP"}, {"PARFRE", "FREITE"},
    {"PARIPI", "VLRIPI"},        {"PARICM", "VLRICM"},      {"PARSUB", "SUBITE"},       {"VLRRET_PAR", "VLRRET_UNI"},
    {"PICFRE", "ICMFRE"},        {"PSTFRE", "ST_FRE"},      {"PARMAR", "MARGEM"},       {"PARALI", "ALIINT"},
    {"PARSEG", "SEGITE"},        {"PAROUT", "OUTRAS"},      {"PARTAX", "TAXITE"},       {"PAR_PISCOF", "VLR_PISCOF"},
    {"PFRPIS", "PISFRE"},        {"PARICMAGR", "VLRICMAGR"}, {"PARAQS", "CUSAQS"},       {"PARAPRBON", "APRBON"},
};

// Every column a recalculation writes.
QStringList colunasGravadas()
{
    // Must name each column that GravaResultados and GravaPrecoMultiplicado write: one left out
    // would keep its new value when LinhaGuardada restores the row after a failure.
    QStringList colunas;
    for (const auto &[participacao, valor] : kParticipacoesCompra)
        colunas << QString::fromLatin1(participacao);
    colunas << u"VLR_VENPIS"_s << u"VLR_VENCOF"_s << u"VLRIRE"_s << u"VLRSOC"_s << u"VLRIVE"_s << u"VLROPE"_s
            << u"VLRCOM"_s << u"PAR_VENPIS"_s << u"PAR_VENCOF"_s << u"PARIRE"_s << u"PARCTS"_s << u"PARIVE"_s
            << u"PAROPE"_s << u"PARCOM"_s << u"TOTVEN"_s << u"ISEMPB"_s << u"TEXTO_MPDOBEM"_s << u"ACRFIN"_s
            << u"VLRLUC"_s << u"VLROPEFIX"_s << u"CUSFIN"_s << u"EDPRECAL"_s << u"EDPERLUC"_s << u"MARKUPCAL"_s
            << u"EDPREMUL"_s << u"PRESUG"_s;
    return colunas;
}

double numero(const Query &q, const char *coluna) { return R4(q.FieldByName(QString::fromLatin1(coluna)).AsFloat()); }
QString texto(const Query &q, const char *coluna) { return q.FieldByName(QString::fromLatin1(coluna)).AsString(); }

void grava(Query &q, const char *coluna, double valor) { q.FieldByName(QString::fromLatin1(coluna)).SetAsFloat(valor); }

// A flag column: "T"/"F" in a text column, a Boolean otherwise.
void gravaFlag(Query &q, const char *coluna, bool valor)
{
    Field &f = q.FieldByName(QString::fromLatin1(coluna));
    if (f.DataType() == FieldType::String || f.DataType() == FieldType::FixedChar || f.DataType() == FieldType::Memo)
        f.SetAsString(valor ? u"T"_s : u"F"_s);
    else
        f.SetAsBoolean(valor);
}

// The values of the written columns of the current row, to put back when a recalculation fails.
class LinhaGuardada {
public:
    // Keeps pointers to the fields, not their names, so it is only good while the query stays open
    // on the same row.
    explicit LinhaGuardada(Query &q)
    {
        // Built once for the process; the field pointers are looked up again for each saved row.
        static const QStringList colunas = colunasGravadas();
        for (const QString &c : colunas) {
            Field &f = q.FieldByName(c);
            valores_.emplace_back(&f, f.Value());
        }
    }
    void Restaura()
    {
        // Goes over the read-only flag because PRESUG is read-only again by now: the guard in
        // GravaPrecoMultiplicado has already run when the exception reaches Recalcula.
        for (const auto &[campo, valor] : valores_)
            campo->SetValueOverReadOnly(valor);
    }

private:
    std::vector<std::pair<Field *, QVariant>> valores_;
};

} // namespace

// Chooses the way to undo before anything is written, then runs both passes inside one try block.
// On success the row stays in edit, with nothing posted.
bool THelperFPV::Recalcula(const FpvContext &contexto, quint8 Modo, quint8 Saidas)
{
    Query &q = *contexto.Itens;
    // Puts the row back as it was on a failure: the edit begun here is cancelled, an edit of
    // the caller gets its values back.
    const bool jaEmEdicao = q.Editing();
    std::optional<LinhaGuardada> linha;
    // Cancelling an edit the caller began would also throw away the caller's own unsaved changes,
    // so here only the columns written by the recalculation are saved and put back.
    if (jaEmEdicao)
        linha.emplace(q);
    else
        q.Edit();
    auto desfaz = [&] {
        if (linha)
            linha->Restaura();
        else
            q.Cancel();
    };
    try {
        {
            // The requested mode and outputs count here; the inner block frees this calculator
            // before the second one is built.
            const std::unique_ptr<TCalculadorFPV> calculador = CriaCalculador(contexto, Modo, Saidas, false);
            GravaResultados(contexto, *calculador);
        }
        // Reads EDPRECAL, EDPERLUC and MARKUPCAL as GravaResultados has just written them. Saidas
        // is not passed on: price, profit and markup are all requested, whatever the caller asked
        // of the first pass.
        const std::unique_ptr<TCalculadorFPV> multiplicado =
            CriaCalculador(contexto, Modo, TCalculadorFPV::kSaidaPreco | TCalculadorFPV::kSaidaLucro
                                               | TCalculadorFPV::kSaidaMarkup,
                           true);
        GravaPrecoMultiplicado(contexto, *multiplicado);
    } catch (const ECalculoFPV &e) {
        // Undone before the message is shown, so the row already holds its old values while the
        // user reads the warning.
        desfaz();
        ExibeMensagem(e.Message(), u"Aviso"_s, TipoMensagem::Aviso);
        return false;
    } catch (...) {
        desfaz();
        throw;
    }
    return true;
}

// Takes a snapshot of the row: later writes to the row do not reach a calculator already built.
// The fields must all be set before Calcula runs at the end, and an exception from it leaves the
// row untouched, since this method only reads.
std::unique_ptr<TCalculadorFPV> THelperFPV::CriaCalculador(const FpvContext &contexto, quint8 Modo, quint8 Saidas,
                                                           bool UsaMultiplicador)
{
    const Query &q = *contexto.Itens;
    auto c = std::make_unique<TCalculadorFPV>();
    c->TIPLUC = texto(q, "TIPLUC");
    c->REGTRI = texto(q, "REGTRI");
    c->CUSAQS = numero(q, "CUSAQS");
    c->PERSOC = numero(q, "PERSOC");
    c->PERIRE = numero(q, "PERIRE");
    c->VENPIS = numero(q, "VENPIS");
    c->VENCOF = numero(q, "VENCOF");
    c->PERIVE = numero(q, "PERIVE");
    c->PERCOM = numero(q, "PERCOM");
    c->PEROPE = numero(q, "PEROPE");
    c->PEROPEFIX = numero(q, "PEROPEFIX");
    c->VLRMRK = numero(q, "VLRMRK");
    c->EDPRECAL = numero(q, "EDPRECAL");
    c->EDPERLUC = numero(q, "EDPERLUC");
    c->MARKUPCAL = numero(q, "MARKUPCAL");
    // A factor of 1 leaves the multiplier out of the first pass, so MULTIP enters only the figures
    // for EDPREMUL and PRESUG.
    c->MULTIP = UsaMultiplicador ? numero(q, "MULTIP") : 1.0;
    c->PREPSI = q.FieldByName(u"PREPSI"_s).AsBoolean();
    c->CODNCM = texto(q, "CODNCM");
    c->TIPMPB = texto(q, "TIPMPB");
    c->PPB = texto(q, "PPB");
    // Rounded to 2 decimals, unlike the other numeric inputs, which take 4.
    c->APRBON = ArredondaDecimais(q.FieldByName(u"APRBON"_s).AsFloat(), 2);
    c->SUBTRI = texto(q, "SUBTRI");
    c->AFICUS = numero(q, "AFICUS");
    c->PERIVE_PERTOT = numero(q, "PERIVE_PERTOT");
    c->PERENC = numero(q, "PERENC");
    c->MARKUP = numero(q, "MARKUP");
    c->MPBem = contexto.MPBem;
    c->UsaMPBem = contexto.UsaMPBem;
    c->PisCofinsSemICMS = contexto.PisCofinsSemICMS;
    c->Relogio = contexto.Relogio;
    c->Modo = Modo;
    c->Saidas = Saidas;
    c->Calcula();
    return c;
}

void THelperFPV::GravaResultados(const FpvContext &contexto, const TCalculadorFPV &c)
{
    Query &q = *contexto.Itens;
    // Divides by the final cost just calculated, not by the CUSFIN still in the row. With CUSFIN
    // 200 and VLRUNI 50, PARVLR becomes 50 / 200 * 100 = 25. When the cost is 0 the shares are
    // skipped and keep their previous values.
    if (c.CUSFIN != 0) {
        for (const auto &[participacao, valor] : kParticipacoesCompra)
            grava(q, participacao, R4(q.FieldByName(QString::fromLatin1(valor)).AsFloat() / c.CUSFIN * 100));
    }
    grava(q, "VLR_VENPIS", c.VLR_VENPIS);
    grava(q, "VLR_VENCOF", c.VLR_VENCOF);
    grava(q, "VLRIRE", c.VLRIRE);
    grava(q, "VLRSOC", c.VLRSOC);
    grava(q, "VLRIVE", c.VLRIVE);
    grava(q, "VLROPE", c.VLROPE);
    grava(q, "VLRCOM", c.VLRCOM);
    grava(q, "PAR_VENPIS", c.PAR_VENPIS);
    grava(q, "PAR_VENCOF", c.PAR_VENCOF);
    grava(q, "PARIRE", c.PARIRE);
    grava(q, "PARCTS", c.PARCTS);
    grava(q, "PARIVE", c.PARIVE);
    grava(q, "PAROPE", c.PAROPE);
    grava(q, "PARCOM", c.PARCOM);
    grava(q, "TOTVEN", c.TOTVEN);
    gravaFlag(q, "ISEMPB", c.ISEMPB);
    Field &nota = q.FieldByName(u"TEXTO_MPDOBEM"_s);
    // Cleared first, so that a row that no longer has the flag loses the note of an earlier
    // calculation.
    nota.Clear();
    if (c.ISEMPB)
        nota.SetAsString(c.TEXTO_MPDOBEM);
    grava(q, "ACRFIN", 0);
    grava(q, "VLRLUC", c.VLRLUC);
    grava(q, "VLROPEFIX", c.VLROPEFIX);
    grava(q, "CUSFIN", c.CUSFIN);
    // These three columns are inputs as well as results: CriaCalculador reads them back for the
    // second pass and for the next recalculation.
    grava(q, "EDPRECAL", c.OutputPrice);
    grava(q, "EDPERLUC", c.OutputProfit);
    grava(q, "MARKUPCAL", c.OutputMarkup);
}

void THelperFPV::GravaPrecoMultiplicado(const FpvContext &contexto, const TCalculadorFPV &c)
{
    Query &q = *contexto.Itens;
    grava(q, "EDPREMUL", c.OutputPrice);
    Field &presug = q.FieldByName(u"PRESUG"_s);
    // PRESUG is opened for this write only. The guard closes it on each way out, including an
    // exception from the price query.
    presug.SetReadOnly(false);
    const auto somenteLeitura = qScopeGuard([&presug] { presug.SetReadOnly(true); });
    // The price is tested after rounding: 0.00004 becomes 0 and gets no suggestion. A null Cfg
    // counts as switched off, but PrePsi is dereferenced without a test, so it must be set
    // whenever Cfg may hold "T".
    const bool usaPsicologico = c.PREPSI && R4(c.OutputPrice) > 0 && contexto.Cfg
                                && contexto.Cfg->FieldByName(u"PRE_PSI_UTILIZA"_s).AsString() == "T"_L1;
    if (usaPsicologico)
        presug.SetAsFloat(ObtemPrecoPsicologico(c, *contexto.PrePsi));
    else
        presug.Clear();
}

// Runs the shared query once for each call and leaves it closed after a normal return, ready for
// the next row.
double THelperFPV::ObtemPrecoPsicologico(const TCalculadorFPV &c, Query &consulta)
{
    // Closed before the parameter changes, so that Open runs the query again with the new price.
    consulta.Close();
    Param &preco = consulta.ParamByName(u"PRECOV"_s);
    const Connection *conexao = consulta.GetConnection();
    if (conexao && conexao->Params().provider.compare("Oracle"_L1, Qt::CaseInsensitive) == 0)
        preco.SetAsFloat(c.OutputPrice);
    else
        preco.SetAsString(c.PrecoComoTexto());
    consulta.Open();
    // Copied out before Close, because the field belongs to the open result.
    const double sugerido = consulta.FieldByName(u"PRESUG"_s).AsFloat();
    consulta.Close();
    return sugerido;
}
