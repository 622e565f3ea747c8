#include "stock/lancamentoestoque.h"

#include "foundation/ljufnger_codigos.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_mensagem.h"
#include "foundation/ljufnger_saldos.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/unitofwork.h"
#include "platform/sysutils.h"
#include "shell/ljfckaut.h"
#include "shell/ljfprinc_sessao.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <map>
#include <set>
#include <tuple>
#include <memory>

using namespace Qt::StringLiterals;

const QString TLancamentoEstoque::kAviso = u"Aviso"_s;
const QString TLancamentoEstoque::kSemData = u"Informe a data do lançamento."_s;

namespace {

const QString kInformacao = u"Informação"_s;

// The TT_LAN columns a posting writes, in the order of the insert.
const QStringList kColunasGravadas = {
    u"CODFIL"_s, u"FILMAT"_s, u"CODMAT"_s, u"CODCOR"_s, u"CODTAM"_s, u"DATMOV"_s, u"ATU_EM"_s, u"QTDMOV"_s,
    u"VLRMOV"_s, u"FILUSU"_s, u"CODUSU"_s, u"TIPMOV"_s, u"NUMEXT"_s, u"SITMOV"_s, u"DOCUME"_s, u"TIPLAN"_s,
    u"OBSERV"_s, u"CODMUL"_s, u"FILORI"_s, u"CODORI"_s, u"FILDES"_s, u"CODDES"_s, u"FILLOT"_s, u"SEQLOT"_s};

// The columns a mirrored transfer row copies from its source row.
const QStringList kColunasEspelhadas = {
    u"CODFIL"_s, u"FILMAT"_s, u"CODMAT"_s, u"CODCOR"_s, u"CODTAM"_s, u"DATMOV"_s, u"ATU_EM"_s, u"FILUSU"_s,
    u"CODUSU"_s, u"TIPMOV"_s, u"NUMEXT"_s, u"SITMOV"_s, u"DOCUME"_s, u"TIPLAN"_s, u"OBSERV"_s, u"FILORI"_s,
    u"CODORI"_s, u"FILDES"_s, u"CODDES"_s, u"FILLOT"_s, u"SEQLOT"_s};

struct Coluna {
    const char *nome;
    FieldType tipo;
    int tamanho;
};

// Every column of a working row: TT_LAN's less SEQUEN, then the working ones.
const Coluna kColunas[] = {
    {"CODFIL", FieldType::String, 3},      {"FILMAT", FieldType::String, 3},
    {"CODMAT", FieldType::String, 5},      {"CODCOR", FieldType::Integer, 0},
    {"CODTAM", FieldType::Integer, 0},     {"CODMUL", FieldType::Integer, 0},
    {"DATMOV", FieldType::DateTime, 0},    {"ATU_EM", FieldType::DateTime, 0},
    {"QTDMOV", FieldType::Float, 0},       {"VLRMOV", FieldType::Float, 0},
    {"FILUSU", FieldType::String, 3},      {"CODUSU", FieldType::String, 6},
    {"TIPMOV", FieldType::String, 1},      {"SITMOV", FieldType::String, 1},
    {"NUMEXT", FieldType::String, 20},     {"DOCUME", FieldType::String, 40},
    {"TIPLAN", FieldType::Integer, 0},     {"OBSERV", FieldType::Memo, 0},
    {"FILORI", FieldType::String, 3},      {"CODORI", FieldType::String, 6},
    {"FILDES", FieldType::String, 3},      {"CODDES", FieldType::String, 6},
    {"FILLOT", FieldType::String, 3},      {"SEQLOT", FieldType::String, 10},
    {"CODMULPARA", FieldType::Integer, 0}, {"QTDDIG", FieldType::Float, 0},
    {"VLRUNT", FieldType::Float, 0},       {"VLRDIG", FieldType::Float, 0},
    {"SINAL", FieldType::String, 1},       {"REFERENCIA", FieldType::String, 20},
    {"DESMAT", FieldType::String, 30},     {"ESPMAT", FieldType::String, 30},
    {"ITEDIV", FieldType::String, 20},     {"ITESUB", FieldType::String, 20},
    {"NOMDIV", FieldType::String, 20},     {"NOMSUB", FieldType::String, 20},
    {"CUSREP", FieldType::Float, 0},       {"DESLAN", FieldType::String, 29},
    {"MULORI", FieldType::String, 29},     {"MULDES", FieldType::String, 29},
    {"USUORI", FieldType::String, 20},     {"USUDES", FieldType::String, 20},
    {"LANEDI", FieldType::String, 1},      {"LANVLR", FieldType::String, 1},
    {"USALOT", FieldType::String, 1},      {"VALEST", FieldType::String, 1},
    {"QTDMUL", FieldType::Float, 0},       {"NUMLOT", FieldType::String, 40},
    {"LOT_FILMAT", FieldType::String, 3},  {"LOT_CODMAT", FieldType::String, 5},
    {"LOT_CODCOR", FieldType::Integer, 0}, {"LOT_CODTAM", FieldType::Integer, 0},
    {"LOT_NOMFOR", FieldType::String, 64}, {"LOT_ULTNOM", FieldType::String, 30},
    {"REFPRO", FieldType::String, 20},
};

std::unique_ptr<Query> novaLista()
{
    auto q = std::make_unique<Query>();
    for (const Coluna &c : kColunas)
        q->AddFieldDef(QString::fromLatin1(c.nome), c.tipo, c.tamanho);
    q->CreateDataSet();
    q->OnNewRecord = [](Query &d) {
        d.FieldByName(u"LANEDI"_s).SetAsString(u"F"_s);
        d.FieldByName(u"LANVLR"_s).SetAsString(u"V"_s);
        d.FieldByName(u"USALOT"_s).SetAsString(u"F"_s);
    };
    return q;
}

void esvazia(Query &q)
{
    q.First();
    while (!q.IsEmpty())
        q.Delete();
}

bool vazio(const Field &f)
{
    return f.IsNull() || f.AsString().trimmed().isEmpty();
}

bool naoPositivo(const Field &f)
{
    return vazio(f) || f.AsFloat() <= 0;
}

// The shortage line of an entry (batch lines name the batch).
QString linhaFalta(const TValidacaoEstoque &v, bool lote, double saldo)
{
    QString linha = lote ? u"- Estoque insuficiente para o lote "_s + v.NumLot + u" do produto: "_s
                         : u"- Estoque insuficiente para o produto: "_s;
    linha += v.Referencia.trimmed() + u" - "_s + v.Descricao + u" (Disponível: "_s + FormatFloat(u",0.####"_s, saldo)
             + u" / "_s + u"Informado: "_s + FormatFloat(u",0.####"_s, v.Quantidade) + u")"_s;
    if (!v.Estoque.trimmed().isEmpty())
        linha += u" no Estoque: "_s + v.Estoque;
    return linha + u"\r\n"_s;
}

bool curto(double saldo, double quantidade)
{
    return ArredondaDecimais(saldo, 4) - ArredondaDecimais(quantidade, 4) < 0;
}
bool curto(const TValidacaoEstoque &v)
{
    return curto(v.Saldo, v.Quantidade);
}

// A posting refused inside its transaction: nothing was written.
struct RecusaNaTransacao {
    QString mensagem;
};

}  // namespace

TLancamentoEstoque::TLancamentoEstoque() : TLancamentoEstoque(SharedDatabase(), SessionConnection()) {}

TLancamentoEstoque::TLancamentoEstoque(Connection &geral, Connection &sessao) : geral_(geral), sessao_(sessao)
{
    criaListas();
}

TLancamentoEstoque::~TLancamentoEstoque() = default;

void TLancamentoEstoque::criaListas()
{
    lancamento_ = novaLista();
    transferencia_ = novaLista();
}

bool TLancamentoEstoque::SalvaClick()
{
    SalvaMarcado = true;
    SalvaImprimeMarcado = false;
    imprime_ = false;
    layout_.clear();
    return btOkClick();
}

bool TLancamentoEstoque::PadraoClick()
{
    SalvaMarcado = false;
    SalvaImprimeMarcado = true;
    imprime_ = true;
    layout_.clear();
    return btOkClick();
}

bool TLancamentoEstoque::mnLanEstRBEventItem(const QString &layout)
{
    SalvaMarcado = false;
    SalvaImprimeMarcado = true;
    imprime_ = true;
    layout_ = layout;
    return btOkClick();
}

bool TLancamentoEstoque::btOkClick()
{
    if (FechaEditor)
        FechaEditor();
    if (lancamento_->Editing())
        lancamento_->Post();
    return posta();
}

void TLancamentoEstoque::recusa(const QString &mensagem, const QString &coluna, bool focaColuna)
{
    ExibeMensagem(mensagem, kAviso, TipoMensagem::Aviso);
    if (FocaGrade)
        FocaGrade(lancamento_->RecNo(), focaColuna ? coluna : QString());
}

QString TLancamentoEstoque::composicaoData()
{
    // A picker at 00:00:00 holds only a day: the entry takes the station's time of day.
    const QTime hora = DataLancamento.time();
    if (!hora.isValid() || hora == QTime(0, 0, 0)) {
        const QTime agora = Relogio();
        return DataLancamento.date().toString(u"dd/MM/yyyy"_s) + u' ' + agora.toString(u"HH:mm:ss"_s);
    }
    return QString();
}

bool TLancamentoEstoque::dentroDaJanelaDoUsuario()
{
    // Whole days, on the server's clock: today less MINDAT up to today plus MAXDAT.
    Query q(&sessao_);
    q.SQL().SetText(
        u"SELECT CASE WHEN TRUNC(CAST(:DATA AS TIMESTAMP)) BETWEEN ADD_DAY(TRUNC(Agora()), -COALESCE(USU.MINDAT, 0))"
        "                                            AND ADD_DAY(TRUNC(Agora()), COALESCE(USU.MAXDAT, 0))"
        "            THEN 'T' ELSE 'F' END AS DENTRO"
        "  FROM TT_USU USU"
        " WHERE USU.APEUSU = CAST(:APEUSU AS VARCHAR)"_s);
    q.ParamByName(u"DATA"_s).SetAsDateTime(DataLancamento);
    q.ParamByName(u"APEUSU"_s).SetAsString(UsuarioApelido);
    q.Open();
    return !q.IsEmpty() && q.FieldByName(u"DENTRO"_s).AsString() == u"T"_s;
}

bool TLancamentoEstoque::verificaLinha(bool &janelaVerificada, QString &hora)
{
    Query &l = *lancamento_;
    auto f = [&](const QString &nome) -> Field & { return l.FieldByName(nome); };
    const QString sinal = f(u"SINAL"_s).AsString().trimmed();

    if (vazio(f(u"CODFIL"_s))) {
        recusa(u"Informar filial"_s, u"CODFIL"_s, true);
        return false;
    }
    if (vazio(f(u"REFERENCIA"_s)) || vazio(f(u"FILMAT"_s)) || vazio(f(u"CODMAT"_s)) || f(u"CODCOR"_s).IsNull()
        || f(u"CODTAM"_s).IsNull()) {
        recusa(u"Informar produto"_s, u"REFERENCIA"_s, true);
        return false;
    }
    if (vazio(f(u"TIPLAN"_s))) {
        recusa(u"Informar motivo"_s, u"TIPLAN"_s, true);
        return false;
    }
    if (naoPositivo(f(u"QTDDIG"_s))) {
        recusa(u"Informar quantidade"_s, u"QTDDIG"_s, true);
        return false;
    }
    if (f(u"LANEDI"_s).AsString() != u"T"_s && naoPositivo(f(u"VLRUNT"_s))) {
        recusa(u"Para lançamentos com motivo não editável é necessário que o produto tenha valor unitário maior que zero"_s,
               u"REFERENCIA"_s, true);
        return false;
    }
    if (naoPositivo(f(u"VLRUNT"_s))) {
        recusa(u"Informar valor unitário"_s, u"VLRUNT"_s, true);
        return false;
    }
    if (naoPositivo(f(u"VLRDIG"_s))) {
        recusa(u"Informar valor total do lançamento"_s, u"VLRDIG"_s, true);
        return false;
    }
    if (vazio(f(u"DOCUME"_s))) {
        recusa(u"Informar documento"_s, u"DOCUME"_s, true);
        return false;
    }
    if (vazio(f(u"CODMUL"_s))) {
        recusa(u"Informar estoque"_s, u"CODMUL"_s, true);
        return false;
    }
    if ((sinal == u"+"_s || sinal == u"-"_s) && !TemPermissao(170)) {
        ExibeMensagem(u"Usuário sem permissão 170 - Lançamento avulso no estoque."_s, kAviso, TipoMensagem::Aviso);
        return false;
    }
    if (sinal == u"*"_s && !TemPermissao(181)) {
        ExibeMensagem(u"Usuário sem permissão 181 - Transferir produtos entre sub-estoques."_s, kAviso,
                      TipoMensagem::Aviso);
        return false;
    }
    if (!DataLancamento.isValid()) {
        // An entry without a date would be written but never move any balance.
        recusa(kSemData, QString(), false);
        return false;
    }
    if (hora.isNull())
        hora = composicaoData();
    if (sinal == u"*"_s && (vazio(f(u"CODMULPARA"_s)) || vazio(f(u"CODMUL"_s)))) {
        recusa(u"Informar os estoques para transferência"_s, u"CODMULPARA"_s, true);
        return false;
    }
    if (!TemPermissao(170) && sinal != u"*"_s) {
        recusa(u"Usuário sem permissão para fazer lançamentos"_s, QString(), false);
        return false;
    }
    if (vazio(f(u"NUMLOT"_s)) && f(u"USALOT"_s).AsString() == u"T"_s) {
        recusa(u"Para produto que usa lote, o preenchimento do número do lote é obrigatório."_s, u"NUMLOT"_s, true);
        return false;
    }
    if (DataLancamento.isValid()) {
        if (!janelaVerificada) {
            if (!dentroDaJanelaDoUsuario()) {
                ExibeMensagem(u"Lançamento fora do limite de dias aceitos para este usuário."_s, kAviso,
                              TipoMensagem::Aviso);
                return false;
            }
            janelaVerificada = true;
        }
    }
    return true;
}

TValidacaoEstoqueList *TLancamentoEstoque::MontaValidacaoEstoque(int modo)
{
    auto lista = std::make_unique<TValidacaoEstoqueList>();
    Query &l = *lancamento_;
    l.DisableControls();
    const int linha = l.RecNo();
    try {
        for (l.First(); !l.Eof(); l.Next()) {
            auto f = [&](const QString &nome) -> Field & { return l.FieldByName(nome); };
            const QString sinal = f(u"SINAL"_s).AsString().trimmed();
            if ((sinal != u"-"_s && sinal != u"*"_s) || f(u"VALEST"_s).AsString() != u"T"_s)
                continue;
            if (modo == 2 && (vazio(f(u"NUMLOT"_s)) || vazio(f(u"FILLOT"_s)) || vazio(f(u"SEQLOT"_s))))
                continue;
            QString chave = ZerosEsquerda(f(u"FILMAT"_s).AsString().trimmed().toLongLong(), 3)
                            + ZerosEsquerda(f(u"CODMAT"_s).AsString().trimmed().toLongLong(), 5)
                            + PreencheEsquerda(QString::number(f(u"CODCOR"_s).AsInteger()), u' ', 5)
                            + PreencheEsquerda(QString::number(f(u"CODTAM"_s).AsInteger()), u' ', 5)
                            + PreencheEsquerda(QString::number(f(u"CODMUL"_s).AsInteger()), u' ', 5);
            if (modo == 2)
                chave += ZerosEsquerda(f(u"FILLOT"_s).AsString().trimmed().toLongLong(), 3)
                         + PreencheEsquerda(f(u"SEQLOT"_s).AsString(), u' ', 10);
            TValidacaoEstoque *v = lista->Localiza(chave);
            if (!v) {
                auto nova = std::make_unique<TValidacaoEstoque>(chave);
                nova->FilMat = f(u"FILMAT"_s).AsString();
                nova->CodMat = f(u"CODMAT"_s).AsString();
                nova->CodCor = f(u"CODCOR"_s).AsInteger();
                nova->CodTam = f(u"CODTAM"_s).AsInteger();
                nova->Referencia = f(u"REFERENCIA"_s).AsString();
                nova->Descricao = f(u"DESMAT"_s).AsString() + u' ' + f(u"ESPMAT"_s).AsString();
                nova->Filial = f(u"CODFIL"_s).AsString();
                const int codmul = f(u"CODMUL"_s).AsInteger();
                if (codmul != 0)
                    nova->Estoque = f(u"MULORI"_s).AsString();
                if (modo == 2) {
                    nova->FilLot = f(u"FILLOT"_s).AsString();
                    nova->SeqLot = f(u"SEQLOT"_s).AsString();
                    nova->NumLot = f(u"NUMLOT"_s).AsString();
                    nova->Saldo = SaldoLote(sessao_, nova->Filial, nova->FilLot, nova->SeqLot, codmul);
                } else {
                    nova->Saldo = SaldoRealItem(sessao_, nova->FilMat, nova->CodMat, nova->CodCor, codmul,
                                                nova->CodTam, nova->Filial);
                }
                v = nova.get();
                lista->Adiciona(nova.release(), chave);
            }
            v->Quantidade += f(u"QTDDIG"_s).AsFloat();
        }
    } catch (...) {
        if (linha > 0)
            l.SetRecNo(linha);
        l.EnableControls();
        throw;
    }
    if (linha > 0)
        l.SetRecNo(linha);
    l.EnableControls();
    return lista.release();
}

void TLancamentoEstoque::ValidaEstoque(TValidacaoEstoqueRetorno &retorno)
{
    retorno.Valido = true;
    retorno.Mensagem.clear();
    verificadosProduto_ = std::make_unique<TValidacaoEstoqueList>();
    verificadosLote_ = std::make_unique<TValidacaoEstoqueList>();
    Query &l = *lancamento_;
    if (l.IsEmpty() || vazio(l.FieldByName(u"CODFIL"_s))) {
        retorno.Valido = false;
        retorno.Mensagem = u"É necessário escolher a filial para realizar o cálculo do estoque."_s;
        return;
    }
    for (int modo : {1, 2}) {
        std::unique_ptr<TValidacaoEstoqueList> &lista = modo == 1 ? verificadosProduto_ : verificadosLote_;
        lista.reset(MontaValidacaoEstoque(modo));
        for (int i = 0; i < lista->Count(); ++i) {
            const TValidacaoEstoque &v = *lista->Item(i);
            if (curto(v)) {
                retorno.Valido = false;
                retorno.Mensagem += linhaFalta(v, modo == 2, v.Saldo);
            }
        }
    }
}

QString TLancamentoEstoque::verificaNovamente(const TValidacaoEstoqueList &produtos,
                                              const TValidacaoEstoqueList &lotes, const QList<QVariantMap> &linhas)
{
    // Every balance row the posting moves is locked in the order the balance triggers take
    // them (branch, sub-stock, item), so two postings take turns instead of crossing.
    std::set<std::tuple<QString, int, QString, QString, int, int>> saldos;
    std::set<std::tuple<QString, int, QString, QString>> saldosLote;
    for (const QVariantMap &r : linhas) {
        saldos.insert({r[u"CODFIL"_s].toString(), r[u"CODMUL"_s].toInt(), r[u"FILMAT"_s].toString(),
                       r[u"CODMAT"_s].toString(), r[u"CODCOR"_s].toInt(), r[u"CODTAM"_s].toInt()});
        if (!r[u"FILLOT"_s].toString().trimmed().isEmpty() && !r[u"SEQLOT"_s].toString().trimmed().isEmpty())
            saldosLote.insert({r[u"CODFIL"_s].toString(), r[u"CODMUL"_s].toInt(), r[u"FILLOT"_s].toString(),
                               r[u"SEQLOT"_s].toString()});
    }
    Query trava(&geral_);
    trava.SQL().SetText(
        u"SELECT trava_saldo(CAST(:CODFIL AS TEXT), CAST(:FILMAT AS TEXT), CAST(:CODMAT AS TEXT), CAST(:CODCOR AS INTEGER),"
        "                   S.CODTAM, CAST(:CODMUL AS INTEGER))"
        "  FROM item_saldo(CAST(:CODTAM AS INTEGER)) S"
        " WHERE EXISTS (SELECT 1 FROM TT_GRA GRA, TD_FIL FIL, TD_MUL MUL"
        "                WHERE GRA.FILMAT = CAST(:FILMAT AS TEXT) AND GRA.CODMAT = CAST(:CODMAT AS TEXT)"
        "                  AND GRA.CODCOR = CAST(:CODCOR AS INTEGER) AND GRA.CODTAM = S.CODTAM"
        "                  AND FIL.CODFIL = CAST(:CODFIL AS TEXT) AND MUL.CODTAB = CAST(:CODMUL AS INTEGER))"_s);
    for (const auto &[codfil, codmul, filmat, codmat, codcor, codtam] : saldos) {
        trava.ParamByName(u"CODFIL"_s).SetAsString(codfil);
        trava.ParamByName(u"FILMAT"_s).SetAsString(filmat);
        trava.ParamByName(u"CODMAT"_s).SetAsString(codmat);
        trava.ParamByName(u"CODCOR"_s).SetAsInteger(codcor);
        trava.ParamByName(u"CODTAM"_s).SetAsInteger(codtam);
        trava.ParamByName(u"CODMUL"_s).SetAsInteger(codmul);
        trava.Open();
        trava.Close();
    }
    Query travaLote(&geral_);
    travaLote.SQL().SetText(
        u"SELECT 1 FROM TT_SLT WHERE CODFIL = CAST(:CODFIL AS TEXT) AND CODMUL = CAST(:CODMUL AS INTEGER)"
        "   AND FILLOT = CAST(:FILLOT AS TEXT) AND SEQLOT = CAST(:SEQLOT AS TEXT) FOR UPDATE"_s);
    for (const auto &[codfil, codmul, fillot, seqlot] : saldosLote) {
        travaLote.ParamByName(u"CODFIL"_s).SetAsString(codfil);
        travaLote.ParamByName(u"CODMUL"_s).SetAsInteger(codmul);
        travaLote.ParamByName(u"FILLOT"_s).SetAsString(fillot);
        travaLote.ParamByName(u"SEQLOT"_s).SetAsString(seqlot);
        travaLote.Open();
        travaLote.Close();
    }

    // Read again now that they are held: only the entries that had enough stock at the check
    // count (a shortage the user authorised stays authorised).
    QString faltas;
    for (int i = 0; i < produtos.Count(); ++i) {
        const TValidacaoEstoque &v = *produtos.Item(i);
        if (curto(v))
            continue;
        const int codmul = v.Chave.mid(18, 5).trimmed().toInt();
        const double saldo = SaldoRealItem(geral_, v.FilMat, v.CodMat, v.CodCor, codmul, v.CodTam, v.Filial);
        if (curto(saldo, v.Quantidade))
            faltas += linhaFalta(v, false, saldo);
    }
    for (int i = 0; i < lotes.Count(); ++i) {
        const TValidacaoEstoque &v = *lotes.Item(i);
        if (curto(v))
            continue;
        const int codmul = v.Chave.mid(18, 5).trimmed().toInt();
        const double saldo = SaldoLote(geral_, v.Filial, v.FilLot, v.SeqLot, codmul);
        if (curto(saldo, v.Quantidade))
            faltas += linhaFalta(v, true, saldo);
    }
    return faltas;
}

bool TLancamentoEstoque::posta()
{
    Query &l = *lancamento_;

    // The operation switch of stock entries.
    {
        Query q(&sessao_);
        q.SQL().SetText(u"SELECT INCLUI FROM TT_IED WHERE TABELA = 'MOV'"_s);
        q.Open();
        if (!q.IsEmpty() && q.FieldByName(u"INCLUI"_s).AsString() != u"T"_s) {
            ExibeMensagem(u"Não é possível incluir lançamentos no estoque"_s, kInformacao, TipoMensagem::Informacao);
            imprime_ = false;
            return false;
        }
    }

    // The row checks, first row to last; the first failure stops the posting.
    esvazia(*transferencia_);
    QString hora;   // the composed entry time, when the picker holds only a day
    bool janelaVerificada = false;
    for (l.First(); !l.Eof(); l.Next())
        if (!verificaLinha(janelaVerificada, hora))
            return false;
    if (AoConcluirEtapa)
        AoConcluirEtapa("verificacoes");

    // Stock sufficiency, and the override of a shortage.
    TValidacaoEstoqueRetorno retorno;
    ValidaEstoque(retorno);
    if (!retorno.Valido) {
        if (FocaGrade)
            FocaGrade(l.RecNo(), QString());
        const QString pergunta =
            u"Os erros abaixo podem ser gravados mediante permissão \r\n412 - \"Autoriza lançamento avulso sem estoque\"."
            "\r\nDeseja gravar lançamentos com estas inconsistências?\r\n"_s
            + retorno.Mensagem;
        if (ExibeMensagem(pergunta, kAviso, TipoMensagem::Pergunta) != 6)
            return false;
        if (!TemPermissao(412)) {
            QString filusu, codusu, permissoes;
            quint8 r;
            if (frmAutoriza) {
                r = frmAutoriza->AutorizaComPermissoes(filusu, codusu, permissoes, 412, false);
            } else {
                TfrmAutoriza autoriza;
                r = autoriza.AutorizaComPermissoes(filusu, codusu, permissoes, 412, false);
            }
            if (r != TfrmAutoriza::Autorizado)
                return false;
        }
    }
    if (AoConcluirEtapa)
        AoConcluirEtapa("suficiencia");

    // Completion of each row and the mirrored rows of transfers, kept apart from the working
    // rows until the rows are written, so a refused or failed posting leaves them as they were.
    if (l.IsEmpty()) {
        ExibeMensagem(u"Nenhum registro foi incluído"_s, kInformacao, TipoMensagem::Informacao);
        imprime_ = false;
        return false;
    }
    const QVariant datmov = hora.isNull() ? QVariant(DataLancamento.isValid()
                                                         ? DataLancamento.toString(u"dd/MM/yyyy HH:mm:ss"_s)
                                                         : QString())
                                          : QVariant(hora);
    const QDateTime datmovHora = QDateTime::fromString(datmov.toString(), u"dd/MM/yyyy HH:mm:ss"_s);
    const QDateTime atuEm = DataHoraServidor();
    QList<QVariantMap> linhas, espelhadas;
    for (l.First(); !l.Eof(); l.Next()) {
        QVariantMap r;
        for (const QString &c : kColunasGravadas)
            r[c] = l.FieldByName(c).Value();
        r[u"DATMOV"_s] = datmovHora.isValid() ? QVariant(datmovHora) : QVariant();
        r[u"ATU_EM"_s] = atuEm;
        r[u"FILUSU"_s] = UsuarioFilial;
        r[u"CODUSU"_s] = UsuarioCodigo;
        r[u"TIPMOV"_s] = u"A"_s;
        r[u"SITMOV"_s] = u"N"_s;
        const QString sinal = l.FieldByName(u"SINAL"_s).AsString().trimmed();
        const double qtd = l.FieldByName(u"QTDDIG"_s).AsFloat();
        const double vlr = l.FieldByName(u"VLRDIG"_s).AsFloat();
        const bool sai = sinal == u"-"_s || sinal == u"*"_s;
        r[u"QTDMOV"_s] = sai ? -qtd : qtd;
        r[u"VLRMOV"_s] = sai ? -vlr : vlr;
        linhas << r;
        if (sinal == u"*"_s) {
            QVariantMap e;
            for (const QString &c : kColunasEspelhadas)
                e[c] = r[c];
            e[u"QTDMOV"_s] = qtd;
            e[u"VLRMOV"_s] = vlr;
            e[u"CODMUL"_s] = l.FieldByName(u"CODMULPARA"_s).Value();
            espelhadas << e;
        }
    }

    try {
        UnitOfWork unidade(geral_);
        const QString faltas = verificaNovamente(*verificadosProduto_, *verificadosLote_, linhas + espelhadas);
        if (!faltas.isEmpty())
            throw RecusaNaTransacao{
                u"O estoque mudou desde a verificação: outra estação gravou lançamentos destes produtos. "
                "Nenhum lançamento foi gravado; confira os saldos e grave novamente.\r\n"_s
                + faltas};
        QStringList parametros;
        for (const QString &c : kColunasGravadas)
            parametros << u":"_s + c;
        Query insere(&geral_);
        insere.SQL().SetText(u"INSERT INTO TT_LAN ("_s + kColunasGravadas.join(u", "_s) + u") VALUES ("_s
                             + parametros.join(u", "_s) + u')');
        for (const QVariantMap &r : linhas + espelhadas) {
            for (const QString &c : kColunasGravadas)
                insere.ParamByName(c).SetValue(r[c]);
            insere.ExecSQL();
        }
        unidade.Commit();
        if (AoConcluirEtapa)
            AoConcluirEtapa("gravacao");
    } catch (const RecusaNaTransacao &r) {
        ExibeMensagem(r.mensagem, kAviso, TipoMensagem::Aviso);
        return false;
    }

    // Written: the working rows show what was written, the mirrored rows join Transferencia.
    int i = 0;
    for (l.First(); !l.Eof(); l.Next(), ++i) {
        l.Edit();
        for (const QString &c : kColunasGravadas)
            l.FieldByName(c).SetValue(linhas[i][c]);
        l.Post();
    }
    for (const QVariantMap &e : espelhadas) {
        transferencia_->Append();
        for (const QString &c : kColunasGravadas)
            transferencia_->FieldByName(c).SetValue(e[c]);
        transferencia_->Post();
    }
    ExibeMensagem(QString::number(linhas.size() + espelhadas.size()) + u" registro(s) incluso(s)"_s, kInformacao,
                  TipoMensagem::Informacao);
    if (imprime_ && Impressao)
        Impressao->Imprime(l, *transferencia_, layout_);
    esvazia(l);
    return true;
}
