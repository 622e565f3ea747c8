#include "pricing/ljufmcprprograma.h"

#include "foundation/ljfmsger.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_mensagem.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/unitofwork.h"
#include "platform/exception.h"
#include "platform/sysutils.h"
#include "platform/widgets/waitcursor.h"

#include <QLocale>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <cmath>
#include <set>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

const QString kSemPesquisa = u"É preciso fazer uma pesquisa primeiro!"_s;
const QString kPrecoZerado = u"Não é permitido programar preço zerado."_s;
const QString kFalhaGravacao = u"Falha na Gravação dos dados.\r\n"_s;
// The price row no longer holds what the list read: another station stored a markup or a
// profit since the search (or removed the row).
const QString kAlteradoOutraEstacao =
    u"O %1 do item %2 na tabela %3 foi alterado em outra estação depois da pesquisa.\r\n"
    "Nenhum preço foi programado: pesquise novamente para ver os valores atuais."_s;

// A row whose last recalculation the calculator refused holds figures that do not belong
// together (a typed profit beside the price of another).
const QString kCalculoRecusado =
    u"O preço do item %1 na tabela %2 não pode ser programado: o último cálculo da linha foi recusado.\r\n"
    "Informe um preço, um % Lucro ou um markup que o cálculo aceite. Nenhum preço foi programado."_s;
// A figure beyond the column that keeps it.
const QString kForaDoLimite =
    u"O valor de \"%1\" do item %2 na tabela %3 está fora do limite que pode ser gravado (%4).\r\n"
    "Nenhum preço foi programado."_s;

// The moment of programming is the server's clock; two programmings of an item in a table
// within one second are told apart by the order the rows were written (TW_PRE.SEQPRE).
const QStringList kInsereProgramado = {
    u"INSERT INTO TW_PRE"_s,
    u"(FILPRE, CODPRE, FILMAT,"_s,
    u" CODMAT, CODCOR, CODTAM,"_s,
    u" FILUSU, CODUSU, CODMOE,"_s,
    u" PRECOV, ULTREA, CUSREP,"_s,
    u" CUSVEN, DESFIX, LUCPRJ,"_s,
    u" PEROPEFIX, PERLUCPRJ )"_s,
    u"VALUES"_s,
    u"(:FILPRE, CAST(:CODPRE AS INTEGER), :FILMAT,"_s,
    u" :CODMAT, CAST(:CODCOR AS INTEGER), CAST(:CODTAM AS INTEGER),"_s,
    u" :FILUSU, :CODUSU, :CODMOE,"_s,
    u" CAST(:NEWPRE AS NUMERIC), AGORA(), CAST(:CUSREP AS NUMERIC),"_s,
    u" CAST(:CUSVEN AS NUMERIC), CAST(:DESFIX AS NUMERIC), CAST(:LUCPRJ AS NUMERIC),"_s,
    u" CAST(:PEROPEFIX AS NUMERIC), CAST(:PERLUCPRJ AS NUMERIC) )"_s,
};

// The price row of the item in the table, held until the run ends: a second station's run
// of the same item waits for this one and is the later one.
const QStringList kTravaPreco = {
    u"SELECT 1 FROM TT_PRE"_s,
    u" WHERE FILPRE=:FILPRE AND CODPRE=CAST(:CODPRE AS INTEGER)"_s,
    u"   AND FILMAT=:FILMAT AND CODMAT=:CODMAT"_s,
    u"   AND CODCOR=CAST(:CODCOR AS INTEGER) AND CODTAM=CAST(:CODTAM AS INTEGER)"_s,
    u"   FOR UPDATE"_s,
};

// The grade item, held until the run ends as its date of formation is written (the lock the
// update takes: rows that name the item can still be added meanwhile).
const QStringList kTravaGrade = {
    u"SELECT 1 FROM TT_GRA"_s,
    u" WHERE FILMAT=:FILMAT AND CODMAT=:CODMAT"_s,
    u"   AND CODCOR=CAST(:CODCOR AS INTEGER) AND CODTAM=CAST(:CODTAM AS INTEGER)"_s,
    u"   FOR NO KEY UPDATE"_s,
};

const QStringList kAtualizaGrade = {
    u"UPDATE TT_GRA"_s,
    u"   SET DATFPV=TRUNC(AGORA())"_s,
    u" WHERE FILMAT=:FILMAT"_s,
    u"   AND CODMAT=:CODMAT"_s,
    u"   AND CODCOR=CAST(:CODCOR AS INTEGER)"_s,
    u"   AND CODTAM=CAST(:CODTAM AS INTEGER)"_s,
};

// The price row's update: the markup and/or the profit, each only while the row still holds
// the value the list read (the list reads a missing markup as 0, a missing profit as the work
// row's), so a value another station stored since the search changes no row.
QStringList AtualizaPreco(bool markup, bool lucro)
{
    QStringList s{u"UPDATE TT_PRE"_s, u"   SET ATU_EM=Agora() "_s};
    if (markup)
        s << u"       ,MARKUP=CAST(:MARKUP AS NUMERIC)      "_s;
    if (lucro)
        s << u"       ,PERLUC=CAST(:PERLUC AS NUMERIC)     "_s;
    s << u" WHERE FILPRE=:FILPRE  "_s << u"   AND CODPRE=CAST(:CODPRE AS INTEGER)      "_s
      << u"   AND FILMAT=:FILMAT  "_s << u"   AND CODMAT=:CODMAT  "_s
      << u"   AND CODCOR=CAST(:CODCOR AS INTEGER)      "_s << u"   AND CODTAM=CAST(:CODTAM AS INTEGER)      "_s;
    if (markup)
        s << u"   AND COALESCE(MARKUP, CAST(:MARKUP_LIDO AS NUMERIC)) = CAST(:MARKUP_LIDO AS NUMERIC)"_s;
    if (lucro)
        s << u"   AND COALESCE(PERLUC, CAST(:PERLUC_LIDO AS NUMERIC)) IS NOT DISTINCT FROM "
             "CAST(:PERLUC_LIDO AS NUMERIC)"_s;
    return s;
}

QVariant TextoNulo() { return QVariant(QMetaType(QMetaType::QString)); }

// A number as SQL text with "." (null stays null): money and prices rounded to four decimals,
// other values as they are.
QVariant Numero(const QVariant &valor, bool quatroDecimais)
{
    if (!valor.isValid() || valor.isNull())
        return TextoNulo();
    bool ok = false;
    const double d = valor.toDouble(&ok);
    if (!ok)
        return TextoNulo();
    if (quatroDecimais)
        return QString::number(ArredondaDecimais(d, 4), 'f', 4);
    if (valor.typeId() == QMetaType::Double || valor.typeId() == QMetaType::Float)
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    return valor.toString();
}

QVariant Campo(const Query &q, const char *nome) { return q.FieldByName(QLatin1String(nome)).Value(); }
QString Texto(const Query &q, const char *nome) { return q.FieldByName(QLatin1String(nome)).AsString(); }
QVariant Lido(const Query &q, const char *nome) { return q.FieldByName(QLatin1String(nome)).OldValue(); }

// How the refusal names the row: its reference (or product key and grade item) and its table.
QString NomeItem(const Query &q)
{
    const Field *ref = q.FindField(u"REFPRO"_s);
    if (ref && !ref->AsString().trimmed().isEmpty())
        return ref->AsString().trimmed();
    return Texto(q, "FILMAT").trimmed() + u'/' + Texto(q, "CODMAT").trimmed() + u' '
           + Texto(q, "CODCOR").trimmed() + u'/' + Texto(q, "CODTAM").trimmed();
}

QString NomeTabela(const Query &q)
{
    QString nome = Texto(q, "FILPRE").trimmed() + u'/' + Texto(q, "CODPRE").trimmed();
    const Field *des = q.FindField(u"DESPRE"_s);
    if (des && !des->AsString().trimmed().isEmpty())
        nome += u" - "_s + des->AsString().trimmed();
    return nome;
}

void ChaveDoItem(Query &cmd, const Query &itens)
{
    cmd.ParamByName(u"FILMAT"_s).SetValue(Texto(itens, "FILMAT"));
    cmd.ParamByName(u"CODMAT"_s).SetValue(Texto(itens, "CODMAT"));
    cmd.ParamByName(u"CODCOR"_s).SetValue(itens.FieldByName(u"CODCOR"_s).AsInteger());
    cmd.ParamByName(u"CODTAM"_s).SetValue(itens.FieldByName(u"CODTAM"_s).AsInteger());
}

void ChaveDaTabela(Query &cmd, const Query &itens)
{
    cmd.ParamByName(u"FILPRE"_s).SetValue(Texto(itens, "FILPRE"));
    cmd.ParamByName(u"CODPRE"_s).SetValue(itens.FieldByName(u"CODPRE"_s).AsInteger());
}

// The limit of a column numeric(precisao, 4): below 10^(precisao - 4) in absolute value.
struct Limite {
    const char *campo;
    const char *nome;     // as the list's titles name it
    int precisao;         // of the column it is written to
    bool markup, lucro;   // written only by "Programar (Markup)" / "(% Lucro)"
};
const Limite kLimites[] = {
    {"EDPREMUL", "Preço com Multiplicador", 15, false, false},
    {"CUSAQS", "Custo de aquisição", 15, false, false},
    {"TOTVEN", "Total", 15, false, false},
    {"VLROPEFIX", "Desp. fixa", 15, false, false},
    {"VLRLUC", "Lucro projetado", 15, false, false},
    {"PEROPEFIX", "% Desp. fixa", 15, false, false},
    {"EDPERLUC", "% Lucro", 15, false, false},
    {"MARKUPCAL", "Markup Calculado", 9, true, false},
    {"EDPERLUC", "% Lucro", 9, false, true},
};

// The limit's text in the station's number format ("-99.999,9999 a 99.999,9999").
QString TextoLimite(int precisao)
{
    const double maximo = std::pow(10.0, precisao - 4) - 0.0001;
    const QString texto = FormatFloat(u"#,##0.0000"_s, maximo);
    return u"de -"_s + texto + u" a "_s + texto;
}

bool ForaDoLimite(double valor, int precisao)
{
    return !std::isfinite(valor) || std::fabs(ArredondaDecimais(valor, 4)) >= std::pow(10.0, precisao - 4);
}

// Why a marked row cannot be programmed (empty: it can).
QString Recusa(const Query &itens, bool atualizaMarkup, bool atualizaLucro)
{
    if (ArredondaDecimais(itens.FieldByName(u"EDPREMUL"_s).AsFloat(), 4) <= 0)
        return kPrecoZerado;
    const Field *recusado = itens.FindField(u"CALCULO_RECUSADO"_s);
    if (recusado && recusado->AsString() == u"T"_s)
        return kCalculoRecusado.arg(NomeItem(itens), NomeTabela(itens));
    for (const Limite &l : kLimites) {
        if ((l.markup && !atualizaMarkup) || (l.lucro && !atualizaLucro))
            continue;
        const Field &f = itens.FieldByName(QLatin1String(l.campo));
        if (!f.IsNull() && ForaDoLimite(f.AsFloat(), l.precisao))
            return kForaDoLimite.arg(QString::fromUtf8(l.nome), NomeItem(itens), NomeTabela(itens),
                                     TextoLimite(l.precisao));
    }
    return QString();
}

// The key of a grade item, in the order every station sorts it.
struct ChaveItem {
    QString filmat, codmat;
    int codcor = 0, codtam = 0;
    bool operator<(const ChaveItem &o) const
    {
        return std::tie(filmat, codmat, codcor, codtam) < std::tie(o.filmat, o.codmat, o.codcor, o.codtam);
    }
};

// The key of a row's price row: its item, then its table.
struct ChavePreco {
    ChaveItem item;
    QString filpre;
    int codpre = 0;
    bool operator<(const ChavePreco &o) const
    {
        return std::tie(item, filpre, codpre) < std::tie(o.item, o.filpre, o.codpre);
    }
};

} // namespace

bool ProgramaPrecosFPV(QWidget *parent, Connection &cn, Query &itens, const QString &filUsu,
                       const QString &codUsu, bool atualizaMarkup, bool atualizaLucro)
{
    if (!itens.Active() || itens.IsEmpty()) {
        ExibeMensagem(kSemPesquisa, u"Aviso"_s, TipoMensagem::Aviso);
        return false;
    }
    if (itens.Editing())
        itens.Post();

    // The grid stays still while the rows are walked, and finds the cursor where it was
    // unless the run commits (the screen is then cleared).
    const int linha = itens.RecNo();
    itens.DisableControls();
    struct Libera {
        Query &q;
        int linha;
        bool voltar = true;
        ~Libera()
        {
            if (voltar && q.Active() && !q.IsEmpty())
                q.SetRecNo(linha);
            q.EnableControls();
        }
    } libera{itens, linha};

    // Every marked row is checked before anything is written or held.
    QString recusa;
    std::set<ChavePreco> precos;
    for (itens.First(); !itens.Eof() && recusa.isEmpty(); itens.Next()) {
        if (Texto(itens, "ALTERADO") != u"A"_s)
            continue;
        recusa = Recusa(itens, atualizaMarkup, atualizaLucro);
        const ChaveItem item{Texto(itens, "FILMAT"), Texto(itens, "CODMAT"), itens.FieldByName(u"CODCOR"_s).AsInteger(),
                             itens.FieldByName(u"CODTAM"_s).AsInteger()};
        precos.insert({item, Texto(itens, "FILPRE"), itens.FieldByName(u"CODPRE"_s).AsInteger()});
    }
    if (!recusa.isEmpty()) {
        ExibeMensagem(recusa, u"Aviso"_s, TipoMensagem::Aviso);
        return false;
    }

    try {
        WaitCursor espera;
        UnitOfWork unidade(cn);
        Query insere(&cn);
        Query preco(&cn);
        Query grade(&cn);
        insere.SQL().Assign(kInsereProgramado);
        grade.SQL().Assign(kAtualizaGrade);
        if (atualizaMarkup || atualizaLucro)
            preco.SQL().Assign(AtualizaPreco(atualizaMarkup, atualizaLucro));

        // Every row the run writes is held before the first write, in one order whatever the
        // list's: the price rows by item, then table; then the grade items by item (the order
        // a product's save takes them in too). Two runs never hold one row each and wait for
        // the other's, whichever order their lists are in.
        const auto chaveDoItem = [](Query &q, const ChaveItem &k) {
            q.ParamByName(u"FILMAT"_s).SetValue(k.filmat);
            q.ParamByName(u"CODMAT"_s).SetValue(k.codmat);
            q.ParamByName(u"CODCOR"_s).SetValue(k.codcor);
            q.ParamByName(u"CODTAM"_s).SetValue(k.codtam);
        };
        Query trava(&cn);
        trava.SQL().Assign(kTravaPreco);
        std::set<ChaveItem> gradeItens;
        for (const ChavePreco &k : precos) {
            trava.Close();
            trava.ParamByName(u"FILPRE"_s).SetValue(k.filpre);
            trava.ParamByName(u"CODPRE"_s).SetValue(k.codpre);
            chaveDoItem(trava, k.item);
            trava.Open();
            gradeItens.insert(k.item);
        }
        trava.Close();
        Query travaGrade(&cn);
        travaGrade.SQL().Assign(kTravaGrade);
        for (const ChaveItem &k : gradeItens) {
            travaGrade.Close();
            chaveDoItem(travaGrade, k);
            travaGrade.Open();
        }
        travaGrade.Close();

        for (itens.First(); !itens.Eof(); itens.Next()) {
            if (Texto(itens, "ALTERADO") != u"A"_s)
                continue;

            ChaveDaTabela(insere, itens);
            ChaveDoItem(insere, itens);
            insere.ParamByName(u"FILUSU"_s).SetValue(filUsu);
            insere.ParamByName(u"CODUSU"_s).SetValue(codUsu);
            const QVariant moeda = Campo(itens, "CODMOE");
            insere.ParamByName(u"CODMOE"_s).SetValue(moeda.isNull() ? TextoNulo() : QVariant(moeda.toString()));
            insere.ParamByName(u"NEWPRE"_s).SetValue(Numero(Campo(itens, "EDPREMUL"), true));
            insere.ParamByName(u"CUSREP"_s).SetValue(Numero(Campo(itens, "CUSAQS"), true));
            insere.ParamByName(u"CUSVEN"_s).SetValue(Numero(Campo(itens, "TOTVEN"), true));
            insere.ParamByName(u"DESFIX"_s).SetValue(Numero(Campo(itens, "VLROPEFIX"), true));
            insere.ParamByName(u"LUCPRJ"_s).SetValue(Numero(Campo(itens, "VLRLUC"), true));
            insere.ParamByName(u"PEROPEFIX"_s).SetValue(Numero(Campo(itens, "PEROPEFIX"), true));
            insere.ParamByName(u"PERLUCPRJ"_s).SetValue(Numero(Campo(itens, "EDPERLUC"), true));
            insere.ExecSQL();

            if (atualizaMarkup || atualizaLucro) {
                ChaveDaTabela(preco, itens);
                ChaveDoItem(preco, itens);
                if (atualizaMarkup) {
                    preco.ParamByName(u"MARKUP"_s).SetValue(Numero(Campo(itens, "MARKUPCAL"), false));
                    const QVariant lido = Numero(Lido(itens, "MARKUP"), false);
                    preco.ParamByName(u"MARKUP_LIDO"_s).SetValue(lido.isNull() ? QVariant(u"0"_s) : lido);
                }
                if (atualizaLucro) {
                    preco.ParamByName(u"PERLUC"_s).SetValue(Numero(Campo(itens, "EDPERLUC"), false));
                    preco.ParamByName(u"PERLUC_LIDO"_s).SetValue(Numero(Lido(itens, "PERLUC"), false));
                }
                preco.ExecSQL();
                if (preco.RowsAffected() != 1) {
                    const QString valor = atualizaMarkup && atualizaLucro ? u"markup ou o % Lucro"_s
                                          : atualizaMarkup                ? u"markup"_s
                                                                          : u"% Lucro"_s;
                    recusa = kAlteradoOutraEstacao.arg(valor, NomeItem(itens), NomeTabela(itens));
                    break;
                }
            }

            ChaveDoItem(grade, itens);
            grade.ExecSQL();
        }
        if (recusa.isEmpty())
            unidade.Commit();
    } catch (const std::exception &erro) {
        // The unit of work has rolled the run back by now: the error is shown on a connection
        // that is out of it.
        if (TfrmMsgDBError *formulario = TfrmMsgDBError::Instancia())
            formulario->TrataExcecao(parent, erro, kFalhaGravacao);
        else
            ExibeMensagem(kFalhaGravacao + ExceptionText(erro), u"Erro"_s, TipoMensagem::Erro);
        return false;
    }
    if (!recusa.isEmpty()) {
        ExibeMensagem(recusa, u"Aviso"_s, TipoMensagem::Aviso);
        return false;
    }
    libera.voltar = false;
    return true;
}
