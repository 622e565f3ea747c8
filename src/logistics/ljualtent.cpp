/*
 * Moves part or all of sale items to another delivery type, giving the moved quantity a new sale
 * item in TT_IVE and a new DAV item in TT_IOR. LeColunasDivididas completes the rows with the
 * columns to split; AlteraTiposEntrega then runs moveTodos inside one unit of work. There calcula
 * turns each row into literal shares, json and linhasJson carry them into the statements as a
 * record set J, and the steps keep a fixed order: locks, old items, purchase links, new numbers,
 * new items. The column tables drive reading, shares, updates and inserts alike.
 */
#include "logistics/ljualtent.h"

#include "foundation/ljfmsger.h"
#include "foundation/ljufnger_config.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_mensagem.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/unitofwork.h"
#include "platform/exception.h"
#include "platform/sysutils.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QLocale>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

// --- the number literal

namespace {

// A positive number as its shortest decimal digits: value = 0.digitos × 10^inteiros.
struct Decimal {
    // Only digits, without sign or point: 12.5 is 125 with inteiros 2, and 0.05 is 5 with inteiros
    // -1, since 0.5 × 10^-1 is 0.05.
    QString digitos;
    int inteiros = 0;
};

Decimal decompoe(double positivo)
{
    // The shortest digits that read back as the same double, so 0.1 gives 1 and not its long
    // binary expansion. The caller keeps zero, signs and non-finite values out.
    const QString e = QString::number(positivo, 'e', QLocale::FloatingPointShortest);
    const qsizetype pos = e.indexOf(u'e');
    QString mantissa = e.left(pos);
    mantissa.remove(u'.');
    return {mantissa, e.mid(pos + 1).toInt() + 1};
}

// Keeps the first `manter` digits, the next one rounding half away from zero.
Decimal arredonda(Decimal d, int manter)
{
    // Below zero the value lies under half of the last place: 0.0004 at two decimals asks for -1
    // digits, and LiteralNumero turns the empty result into zero.
    if (manter < 0)
        return {QString(), d.inteiros};
    if (manter >= d.digitos.size())
        return d;
    // With 0 digits to keep, the first digit alone decides: 0.006 at two decimals is 6 with
    // inteiros -2, rounds up to a lone 1 with inteiros -1, and so becomes 0.01.
    const bool sobe = d.digitos.at(manter) >= u'5';
    QString r = d.digitos.left(manter);
    if (sobe) {
        int i = manter - 1;
        // Nines turn to zeros while the carry moves left. If it passes the first digit, a 1 goes
        // in front and the number gains an integer digit: 99.96 at one decimal goes from 999 to
        // 1000 with inteiros 3, that is 100.0.
        while (i >= 0 && r.at(i) == u'9') {
            r[i] = u'0';
            --i;
        }
        if (i < 0) {
            r.prepend(u'1');
            ++d.inteiros;
        } else {
            r[i] = QChar(r.at(i).unicode() + 1);
        }
    }
    return {r, d.inteiros};
}

bool zero(const Decimal &d)
{
    for (QChar c : d.digitos)
        if (c != u'0')
            return false;
    return true;
}

QString exponencial(const Decimal &original, int precisao)
{
    Decimal r = arredonda(original, precisao);
    QString mantissa = r.digitos.left(1);
    QString resto = r.digitos.mid(1);
    while (resto.endsWith(u'0'))
        resto.chop(1);
    if (!resto.isEmpty())
        mantissa += u'.' + resto;
    const int expoente = r.inteiros - 1;
    return mantissa + (expoente < 0 ? u"E-"_s : u"E+"_s) + u"%1"_s.arg(std::abs(expoente), 2, 10, QChar(u'0'));
}

} // namespace

// Gives the text of a number with at most precisao significant digits and decimais places after a
// point, whatever the locale. Rounding works on the decimal digits, so 1234.565 at two places
// gives 1234.57 even if the stored double is a little lower. Numbers with more integer digits than
// precisao switch to the exponent form, whose places are not fixed.
QString LiteralNumero(double valor, int precisao, int decimais)
{
    if (!std::isfinite(valor))
        throw EConvertError(u"Valor numérico inválido no cálculo da divisão do item."_s);
    // The text for zero, also used when rounding leaves nothing, so -0.001 at two places gives
    // 0.00 and not a negative zero.
    QString fixo = u"0"_s;
    if (decimais > 0)
        fixo += u'.' + QString(decimais, u'0');
    if (valor == 0)
        return fixo;
    const QString sinal = valor < 0 ? u"-"_s : QString();
    const Decimal d = decompoe(std::fabs(valor));
    if (d.inteiros > precisao)
        return sinal + exponencial(d, precisao);
    // The total precision can cut the decimals: with 5 digits and 2 places, 1234.567 keeps only
    // 12346 and is written 1234.60.
    const Decimal r = arredonda(d, std::min(d.inteiros + decimais, precisao));
    if (r.digitos.isEmpty() || zero(r))
        return fixo;
    // Tested again because rounding can add an integer digit: 99999.6 with precision 5 and no
    // decimals becomes 100000 and is written 1E+05.
    if (r.inteiros > precisao)
        return sinal + exponencial(r, precisao);
    QString texto;
    if (r.inteiros <= 0)
        texto = u"0"_s;
    for (int i = 0; i < r.inteiros; ++i)
        texto += i < r.digitos.size() ? r.digitos.at(i) : u'0';
    if (decimais > 0) {
        texto += u'.';
        for (int j = 0; j < decimais; ++j) {
            // Negative while the value still has zeros after the point: 0.05 has inteiros -1, so
            // the first place gets 0 and the second gets the 5.
            const int pos = r.inteiros + j;
            texto += pos >= 0 && pos < r.digitos.size() ? r.digitos.at(pos) : u'0';
        }
    }
    return sinal + texto;
}

// --- the tables of the split

namespace {

std::vector<ColunaDividida> colunas(const QStringList &nomes, int precisao, int decimais, BaseDivisao base)
{
    std::vector<ColunaDividida> out;
    for (const QString &n : nomes)
        out.push_back({n, precisao, decimais, base});
    return out;
}

void junta(std::vector<ColunaDividida> &destino, const std::vector<ColunaDividida> &origem)
{
    destino.insert(destino.end(), origem.begin(), origem.end());
}

} // namespace

// The sale item's columns whose value is shared between old and new item, each with the precision
// and decimals its share is written with. The table is built once, on first use. The names go
// straight into the SQL text, so each must be a column of TT_IVE, and none may also be in the
// copied list, or the INSERT would name it twice.
const std::vector<ColunaDividida> &ColunasDivididasVenda()
{
    static const std::vector<ColunaDividida> tabela = [] {
        const BaseDivisao v = BaseDivisao::Venda;
        std::vector<ColunaDividida> t = colunas({u"VLRMOV"_s}, 14, 2, v);
        junta(t, colunas({u"VLRDES"_s, u"BASICM"_s, u"BASIPI"_s, u"VLRICM"_s, u"VLRIPI"_s, u"BASISS"_s,
                          u"BASPIS"_s, u"VLRPIS"_s, u"BASCOF"_s, u"VLRCOF"_s, u"BASUBS"_s, u"SUBSTT"_s,
                          u"OUTTAX"_s, u"VLRSIM"_s, u"VLRLIQRAT"_s, u"VLRIBP"_s, u"DESRAT"_s, u"VLRFRE"_s,
                          u"VLRSEG"_s, u"VLRSOC"_s, u"VLROPE"_s, u"VLROPEFIX"_s, u"VLRLUC"_s, u"ISEICM"_s,
                          u"OUTICM"_s, u"DESICM"_s, u"VLRFLX"_s, u"VLRABA"_s, u"VLRIBPFED"_s, u"VLRIBPEST"_s,
                          u"VLRIBPMUN"_s, u"VLRCOMSUG"_s, u"BASIPICAL"_s, u"VLRIPICAL"_s, u"VLRICMFCP"_s,
                          u"VLRICMDES"_s, u"VLRICMORI"_s, u"BASICMDES"_s, u"BAS_II"_s, u"VLR_II"_s, u"VLRADU"_s,
                          u"VLRPISCRE"_s, u"VLRCOFCRE"_s, u"VLRANT"_s, u"VLRAFR"_s, u"VLRDIF"_s, u"VLRPISRET"_s,
                          u"VLRCOFRET"_s, u"VLRSOCRET"_s, u"BASCOFRET"_s},
                         12, 2, v));
        t.push_back({u"SUBSTT_FUT"_s, 12, 2, v, RecursoOpcional::SubsttFut});
        t.push_back({u"BASEFE"_s, 12, 2, v, RecursoOpcional::IcmsEfet});
        t.push_back({u"VLREFE"_s, 12, 2, v, RecursoOpcional::IcmsEfet});
        junta(t, colunas({u"BASFCP"_s, u"VLRFCP"_s, u"BASFCP_ST"_s, u"VLRFCP_ST"_s, u"BASFCP_RET"_s,
                          u"VLRFCP_RET"_s, u"VLRICM_COM"_s},
                         14, 2, v));
        junta(t, colunas({u"ALICOFVLR"_s, u"ALIPISVLR"_s}, 16, 2, v));
        junta(t, colunas({u"COMISS"_s, u"VLR001"_s, u"VLR002"_s, u"VLRIRR"_s, u"VLRISS"_s, u"COMIND"_s}, 9, 2, v));
        junta(t, colunas({u"SUBFRE"_s}, 5, 2, v));
        junta(t, colunas({u"BAS_ST_COM"_s, u"VLR_ST_COM"_s, u"CUSREP_FREFIS"_s, u"CUSMED_FIS"_s, u"CUSSIM"_s}, 14, 4, v));
        junta(t, colunas({u"VLRFILDES"_s}, 12, 4, v));
        junta(t, colunas({u"REDSUB"_s}, 7, 4, v));
        junta(t, colunas({u"ICMINT"_s}, 6, 4, v));
        ColunaDividida qtdmpb{u"QTDMPB"_s, 12, 2, v};
        // Only the whole part of this share moves: a share of 2.75 takes 2 from the old item and
        // gives 2 to the new one.
        qtdmpb.trunca = true;
        t.push_back(qtdmpb);
        return t;
    }();
    return tabela;
}

// The DAV item's counterpart of the sale table. The base says how calcula gets the share: by the
// DAV quantity as a rule, by the sale quantity for VLRFRE, while QTDENT and QTDITE take the moved
// quantity itself, whatever the item holds.
const std::vector<ColunaDividida> &ColunasDivididasDav()
{
    static const std::vector<ColunaDividida> tabela = [] {
        const BaseDivisao d = BaseDivisao::Dav;
        std::vector<ColunaDividida> t{{u"VLRFRE"_s, 12, 2, BaseDivisao::DavSobreVenda}};
        junta(t, colunas({u"BASICM"_s, u"VLRICM"_s, u"BASSUB"_s, u"VLRSUB"_s, u"ISEICM"_s, u"DESRAT"_s, u"VLRSEG"_s,
                          u"BASIPI"_s, u"VLRIPI"_s, u"VLRIPIFRE"_s, u"VLRFREORI"_s, u"VLRABA"_s, u"BASPIS"_s,
                          u"BASCOF"_s, u"VLRPIS"_s, u"VLRCOF"_s, u"VLRIRR"_s, u"VLRSOC"_s, u"VLRCOM"_s, u"VLROPE"_s,
                          u"VLROPEFIX"_s, u"VLRLUC"_s, u"DESICM"_s, u"DESCON"_s},
                         12, 2, d));
        junta(t, colunas({u"BASSTC"_s, u"VLRSTC"_s, u"VLRMCP"_s, u"VLRMCO"_s}, 14, 4, d));
        junta(t, colunas({u"QTDORI"_s, u"PERMCP"_s}, 12, 4, d));
        junta(t, colunas({u"PERMCO"_s}, 7, 4, d));
        for (const QString &n : {u"VLRCUS"_s, u"VLRPGT"_s}) {
            ColunaDividida c{n, 10, 2, d};
            c.novaPorParametro = true;
            t.push_back(c);
        }
        for (const QString &n : {u"QTDENT"_s, u"QTDITE"_s}) {
            ColunaDividida c{n, 10, 4, BaseDivisao::QuantidadeDav};
            c.novaPorParametro = true;
            t.push_back(c);
        }
        return t;
    }();
    return tabela;
}

// Columns the INSERT takes from the old sale item as they are; one that grows with the quantity
// belongs in the split table instead, or both items would carry its full value.
const QStringList &ColunasCopiadasVenda()
{
    static const QStringList lista{
        u"FILMAT"_s,    u"CODMAT"_s,    u"CODCOR"_s,     u"CODTAM"_s,     u"ICMTIP"_s,     u"VLRUNI"_s,
        u"NATFIS"_s,    u"TIP001"_s,    u"TAX001"_s,     u"TAX002"_s,     u"REDITE"_s,     u"FILVDD"_s,
        u"CODVDD"_s,    u"SITPIS"_s,    u"SITCOF"_s,     u"PERPIS"_s,     u"PERCOF"_s,     u"TAXICM"_s,
        u"TAXIPI"_s,    u"TAXISS"_s,    u"TAXIRR"_s,     u"VLRORI"_s,     u"CODCST"_s,     u"SITIPI"_s,
        u"INDREP"_s,    u"CODORI"_s,    u"NUMORI"_s,     u"ALISIM"_s,     u"CALSUB"_s,     u"SIGNAT"_s,
        u"PENATU"_s,    u"MVAVEN"_s,    u"CODEAN"_s,     u"FILRES"_s,     u"CUSPRO"_s,     u"PERLUC"_s,
        u"CUSMAR"_s,    u"ITEFIS"_s,    u"FRMPRE"_s,     u"CODCES"_s,     u"CODENQ"_s,     u"TRAIMP"_s,
        u"FILOIP"_s,    u"SEQOIP"_s,    u"NUMADI"_s,     u"SEQMER"_s,     u"CODFCI"_s,     u"IPITRA"_s,
        u"PERFCPDES"_s, u"PERPARICM"_s, u"ICMINTDES"_s,  u"TAXICMDES"_s,  u"TAXIPICAL"_s,  u"PERPISCRE"_s,
        u"PERCOFCRE"_s, u"PERDIF"_s,    u"TAXPISRET"_s,  u"TAXCOFRET"_s,  u"TAXSOCRET"_s,  u"PERFCP"_s,
        u"PERCON_ST"_s, u"PERFCP_ST"_s, u"PERFCP_RET"_s};
    return lista;
}

const QStringList &ColunasCopiadasVendaIcmsEfet()
{
    static const QStringList lista{u"REDEFE"_s, u"PEREFE"_s};
    return lista;
}

// The same for the DAV item, with no optional columns. NUMITE, ORDITE, TIPENT, CODMUL and the
// address and lot keys are left out, because moveTodos gives them values of its own.
const QStringList &ColunasCopiadasDav()
{
    static const QStringList lista{
        u"FILRES"_s, u"FILMAT"_s, u"CODMAT"_s, u"CODCOR"_s, u"CODTAM"_s, u"PERIPI"_s,    u"QTDPRE"_s, u"VLRITE"_s,
        u"FILFOR"_s, u"CODFOR"_s, u"PREUNI"_s, u"RESULT"_s, u"VLRENT"_s, u"NUMFOR"_s,    u"MONTAR"_s, u"PHOMAR"_s,
        u"PHOTIP"_s, u"PHOISO"_s, u"PHOOUT"_s, u"PROMOC"_s, u"FILPAR"_s, u"CODPAR"_s,    u"TIPPAR"_s, u"FILUSU"_s,
        u"CODUSU"_s, u"APLICA"_s, u"REPETE"_s, u"PERIOD"_s, u"DIADUR"_s, u"CODAMB"_s,    u"FILDOU"_s, u"SEQDOU"_s,
        u"FILEQP"_s, u"SEQEQP"_s, u"FILORI"_s, u"TIPORI"_s, u"NUMORI"_s, u"ITEORI"_s,    u"TIPPGT"_s, u"FILRCT"_s,
        u"SEQRCT"_s, u"MVAVEN"_s, u"TAXICM"_s, u"TAXSUB"_s, u"REDICM"_s, u"REDSUB"_s,    u"SUBFRE"_s, u"FILILI"_s,
        u"SEQILI"_s, u"NUMILI"_s, u"ICMTIP"_s, u"CUSPRO"_s, u"PERLUC"_s, u"CUSMAR"_s,    u"PERENT"_s, u"ECFVEN"_s,
        u"PROSUG"_s, u"TIPDET"_s, u"GARANT"_s, u"SERITE"_s, u"CODTER"_s, u"OBSERV"_s,    u"COOVEN"_s, u"PEROPEFIX"_s,
        u"SUBTSF"_s};
    return lista;
}

// The column of TD_FIL that holds the sub-stock for each type. value() gives an empty text both
// for 6 and for a type that is absent, so callers have to ask contains() as well to tell them
// apart.
const QMap<QString, QString> &SubestoquesTipoEntrega()
{
    static const QMap<QString, QString> tabela{
        {u"0"_s, u"MUL_TIPENT0"_s}, {u"1"_s, u"MUL_TIPENT1"_s}, {u"2"_s, u"MUL_TIPENT2"_s},
        {u"3"_s, u"MUL_TIPENT3"_s}, {u"5"_s, u"MUL_TIPENT5"_s}, {u"6"_s, QString()},
        {u"7"_s, u"MUL_TIPENT7"_s}};
    return tabela;
}

// --- the grid row

bool LinhaTipoEntrega::Nulo(const QString &campo) const
{
    // An invalid value, not only a null one, counts as null; Numero then reads both as 0.
    const QVariant v = Valor(campo);
    return !v.isValid() || v.isNull();
}

double LinhaTipoEntrega::Numero(const QString &campo) const
{
    return Nulo(campo) ? 0.0 : Valor(campo).toDouble();
}

LinhaTipoEntrega LinhaTipoEntrega::DaGrade(const Query &grade)
{
    LinhaTipoEntrega l;
    for (int i = 0; i < grade.FieldCount(); ++i) {
        const Field &f = grade.Fields(i);
        l.Define(f.FieldName(), f.Value());
    }
    return l;
}

// --- the move

RecursosTipoEntrega RecursosTipoEntrega::DoBanco()
{
    return {ExisteFuncionalidade(u"SUBSTT_FUT"_s), ExisteFuncionalidade(u"ICMSEFET"_s)};
}

// Returns an open query, empty when the branch has no record. Every column named in
// SubestoquesTipoEntrega has to be in this SELECT, because moveTodos reads it by that name.
std::unique_ptr<Query> ConsultaEstoquesTipoEntrega(Connection &conexao, const QString &filial)
{
    auto q = std::make_unique<Query>(&conexao);
    q->SQL().Add(u"SELECT MUL_TIPENT0,MUL_TIPENT1,MUL_TIPENT2,MUL_TIPENT3,MUL_TIPENT4,  MUL_TIPENT5,MUL_TIPENT7 FROM TD_FIL"_s);
    q->SQL().Add(u"  WHERE CODFIL = "_s + QuotedStr(filial));
    q->Open();
    return q;
}

namespace {

// Reading, updating and inserting the sale columns have to apply this test the same way: a column
// left out of J but named in a SET or a SELECT would make the statement fail.
bool ativa(const ColunaDividida &c, const RecursosTipoEntrega &r)
{
    switch (c.recurso) {
    case RecursoOpcional::Nenhum: return true;
    case RecursoOpcional::SubsttFut: return r.SubsttFutAtivo;
    case RecursoOpcional::IcmsEfet: return r.IcmsEfetAtivo;
    }
    return false;
}

// One row's move, worked out before any statement: its keys and every share as the literal
// text the statements write.
struct Movimento {
    int ordem = 0;
    QString codfil, sequen, iorCodfil, iorTipped, iorNumped, tipent;
    int numite = 0, iorNumite = 0;
    long double entregar = 0;
    bool cancela = false;
    QMap<QString, QString> venda, dav;
    QVariant signat;
    ResultadoTipoEntrega resultado;
};

// The checks and the shares of one row; raises before any statement when a divisor is zero.
Movimento calcula(int ordem, const LinhaTipoEntrega &l, const RecursosTipoEntrega &recursos)
{
    Movimento m;
    m.ordem = ordem;
    m.codfil = l.Texto(u"CODFIL"_s);
    m.sequen = l.Texto(u"SEQUEN"_s);
    m.numite = l.Valor(u"NUMITE"_s).toInt();
    m.iorCodfil = l.Texto(u"IOR_CODFIL"_s);
    m.iorTipped = l.Texto(u"IOR_TIPPED"_s);
    m.iorNumped = l.Texto(u"IOR_NUMPED"_s);
    m.iorNumite = l.Valor(u"IOR_NUMITE"_s).toInt();
    m.tipent = l.Texto(u"TIPENT"_s);
    m.entregar = l.Numero(u"ENTREGAR"_s);
    // Only the text T marks the pair as moved whole; anything else splits it, and the quantities
    // are not compared here.
    m.cancela = l.Texto(u"CANCELA_ORIGINAL"_s) == u"T"_s;
    m.signat = l.Nulo(u"SIGNAT"_s) ? QVariant() : QVariant(l.Valor(u"SIGNAT"_s).toLongLong());
    const long double entregar = m.entregar;
    // Numero reads a null as 0, so a null quantity or factor is refused below just like a zero
    // one.
    const long double qtdmov = l.Numero(u"QTDMOV"_s), qtdite = l.Numero(u"QTDITE"_s), fatcon = l.Numero(u"FATCON"_s);

    // every divisor checked before any share is worked out
    if (qtdmov == 0)
        throw Exception(u"A quantidade do item da venda é zero: não há como dividir seus valores."_s);
    if (qtdite == 0)
        throw Exception(u"A quantidade do item do DAV é zero: não há como dividir seus valores."_s);
    if (fatcon == 0)
        throw Exception(u"O fator de conversão do item é zero: não há como calcular a quantidade do DAV."_s);

    // The moved quantity in the DAV's unit. With QTDMOV 12, QTDITE 4, FATCON 3 and 6 to move,
    // qtdDav is 2: a sale value of 100 gives 50.00, a DAV value of 90 gives 90 / 4 * 2 = 45.00,
    // and a VLRFRE of 30 gives 30 / 12 * 6 = 15.00.
    const long double qtdDav = entregar / fatcon;
    for (const ColunaDividida &col : ColunasDivididasVenda()) {
        if (!ativa(col, recursos))
            continue;
        // Each share is rounded once, as it is written; a divided item later loses exactly that
        // text, so the two parts add up to the former value: 100.00 over 3 units with 1 moved
        // gives 33.33 and leaves 66.67.
        const long double unitario = (long double)l.Numero(col.nome) / qtdmov;
        m.venda.insert(col.nome, LiteralNumero(double(unitario * entregar), col.precisao, col.decimais));
    }
    for (const ColunaDividida &col : ColunasDivididasDav()) {
        const long double valor = l.Numero(u"IOR_"_s + col.nome);
        long double parte = 0;
        switch (col.base) {
        case BaseDivisao::DavSobreVenda: parte = valor / qtdmov * entregar; break;
        case BaseDivisao::QuantidadeDav: parte = qtdDav; break;
        default: parte = valor / qtdite * qtdDav; break;
        }
        m.dav.insert(col.nome, LiteralNumero(double(parte), col.precisao, col.decimais));
    }
    return m;
}

// The rows' values as the JSON array the statements read through `linhasJson`; numbers travel
// as their literal text, so the server reads exactly the digits the shares were written with.
QString json(const QList<Movimento> &movimentos, const std::function<void(const Movimento &, QJsonObject &)> &mais = {})
{
    QJsonArray linhas;
    for (const Movimento &m : movimentos) {
        // PostgreSQL folds unquoted names to lower case and matches the record set's columns with
        // the keys by name, so the keys are written in lower case here and in the functions passed
        // as mais.
        QJsonObject o{{u"ordem"_s, m.ordem},
                      {u"codfil"_s, m.codfil},
                      {u"sequen"_s, m.sequen},
                      {u"numite"_s, m.numite},
                      {u"ior_codfil"_s, m.iorCodfil},
                      {u"ior_tipped"_s, m.iorTipped},
                      {u"ior_numped"_s, m.iorNumped},
                      {u"ior_numite"_s, m.iorNumite},
                      {u"entregar"_s, LiteralNumero(double(m.entregar), 12, 4)},
                      {u"entregar10"_s, LiteralNumero(double(m.entregar), 10, 4)},
                      {u"signat"_s, m.signat.isValid() ? QJsonValue(m.signat.toLongLong()) : QJsonValue()}};
        for (auto it = m.venda.cbegin(); it != m.venda.cend(); ++it)
            o.insert(u"v_"_s + it.key().toLower(), it.value());
        for (auto it = m.dav.cbegin(); it != m.dav.cend(); ++it)
            o.insert(u"d_"_s + it.key().toLower(), it.value());
        if (mais)
            mais(m, o);
        linhas.append(o);
    }
    return QString::fromUtf8(QJsonDocument(linhas).toJson(QJsonDocument::Compact));
}

// The rows of :LINHAS as J, each column in its table's type (keys as BPCHAR, compared as the
// stored fixed-width text is), `extras` after the common ones.
QString linhasJson(const RecursosTipoEntrega &recursos, const QString &extras = {})
{
    // The column list has to follow what json() writes: a column whose key is absent reads as
    // NULL, and subtracting NULL would empty the stored value.
    QStringList colunas{u"ORDEM INTEGER"_s,     u"CODFIL BPCHAR"_s,     u"SEQUEN BPCHAR"_s,     u"NUMITE INTEGER"_s,
                        u"IOR_CODFIL BPCHAR"_s, u"IOR_TIPPED BPCHAR"_s, u"IOR_NUMPED BPCHAR"_s, u"IOR_NUMITE INTEGER"_s,
                        u"ENTREGAR NUMERIC"_s,  u"ENTREGAR10 NUMERIC"_s, u"SIGNAT BIGINT"_s};
    for (const ColunaDividida &col : ColunasDivididasVenda())
        if (ativa(col, recursos))
            colunas << u"V_%1 NUMERIC"_s.arg(col.nome);
    for (const ColunaDividida &col : ColunasDivididasDav())
        colunas << u"D_%1 NUMERIC"_s.arg(col.nome);
    if (!extras.isEmpty())
        colunas << extras;
    return u"JSONB_TO_RECORDSET(CAST(:LINHAS AS JSONB)) AS J("_s + colunas.join(u", "_s) + u')';
}

void executaLinhas(Connection &c, const QString &sql, const QString &linhas)
{
    // Serves the locking SELECTs too, whose rows are not read. The statement must contain the
    // parameter LINHAS, which may appear in it several times.
    Query q(&c);
    q.SQL().SetText(sql);
    q.ParamByName(u"LINHAS"_s).SetAsString(linhas);
    q.ExecSQL();
}

const QString kChaveVenda = u"IVE.CODFIL = J.CODFIL AND IVE.SEQUEN = J.SEQUEN AND IVE.NUMITE = J.NUMITE"_s;
const QString kChaveDav =
    u"IOR.CODFIL = J.IOR_CODFIL AND IOR.TIPPED = J.IOR_TIPPED AND IOR.NUMPED = J.IOR_NUMPED AND IOR.NUMITE = J.IOR_NUMITE"_s;

// Every row's move, one statement per table and kind of change over all the rows (the sale
// items' triggers rebuild each sale once per statement); raises on any failure.
QList<ResultadoTipoEntrega> moveTodos(Connection &c, const QList<LinhaTipoEntrega> &linhas,
                                      const RecursosTipoEntrega &recursos)
{
    QList<Movimento> todos, cancelados, divididos;
    for (const LinhaTipoEntrega &l : linhas) {
        todos << calcula(int(todos.size()), l, recursos);
        (todos.last().cancela ? cancelados : divididos) << todos.last();
    }
    if (todos.isEmpty())
        return {};
    const QString jsonTodos = json(todos);

    // the DAVs and the sales locked, in key order, before their item numbers are read: a second
    // station moving items of any of them waits here and then reads the numbers this one took
    executaLinhas(c,
                  u"SELECT 1 FROM TT_ORC WHERE (CODFIL, TIPPED, NUMPED) IN (SELECT J.IOR_CODFIL, J.IOR_TIPPED, "
                  u"J.IOR_NUMPED FROM "_s +
                      linhasJson(recursos) + u") ORDER BY CODFIL, TIPPED, NUMPED FOR UPDATE"_s,
                  jsonTodos);
    // Taken after the DAVs: code elsewhere that locks both tables needs the same order, or two
    // stations could wait for each other.
    executaLinhas(c,
                  u"SELECT 1 FROM TT_VEN WHERE (CODFIL, SEQUEN) IN (SELECT J.CODFIL, J.SEQUEN FROM "_s +
                      linhasJson(recursos) + u") ORDER BY CODFIL, SEQUEN FOR UPDATE"_s,
                  jsonTodos);

    // then every balance row the move names, in key order, as a posting does (missing ones
    // created): each statement below takes only the rows of its own kind of change, so two
    // stations moving items of the same goods would otherwise hold some and wait for the others
    // (a deadlock); then the batches the items name
    {
        const QString j = json(todos, [&linhas](const Movimento &m, QJsonObject &o) {
            const LinhaTipoEntrega &l = linhas.at(m.ordem);
            const auto seNaoVazio = [](const QString &v) { return v.trimmed().isEmpty() ? QJsonValue() : QJsonValue(v); };
            o.insert(u"fillot"_s, seNaoVazio(l.Texto(u"FILLOT"_s)));
            o.insert(u"seqlot"_s, seNaoVazio(l.Texto(u"SEQLOT"_s)));
        });
        const QString fonte = linhasJson(recursos, u"FILLOT BPCHAR, SEQLOT VARCHAR"_s);
        // Three sets of balances: the sub-stock of each old sale item, sub-stock 0 of the same
        // goods, which the new sale items are inserted with, and the sub-stock of each old DAV
        // item. UNION drops the repeats, and the COALESCE passes an empty array instead of NULL
        // when nothing matches.
        executaLinhas(c,
                      u"SELECT trava_saldos(COALESCE((SELECT jsonb_agg(K) FROM ("
                      u"SELECT filial_estoque(IVE.FILRES, IVE.CODFIL) AS CODFIL, IVE.FILMAT, IVE.CODMAT, IVE.CODCOR, "
                      u"IVE.CODTAM, COALESCE(IVE.CODMUL, 0) AS CODMUL FROM "_s + fonte +
                          u" INNER JOIN TT_IVE IVE ON "_s + kChaveVenda +
                          u" UNION SELECT filial_estoque(IVE.FILRES, IVE.CODFIL), IVE.FILMAT, IVE.CODMAT, IVE.CODCOR, "
                          u"IVE.CODTAM, 0 FROM "_s + fonte + u" INNER JOIN TT_IVE IVE ON "_s + kChaveVenda +
                          u" UNION SELECT filial_estoque(IOR.FILRES, IOR.CODFIL), IOR.FILMAT, IOR.CODMAT, IOR.CODCOR, "
                          u"IOR.CODTAM, COALESCE(IOR.CODMUL, 0) FROM "_s + fonte + u" INNER JOIN TT_IOR IOR ON "_s +
                          kChaveDav + u") K), CAST('[]' AS JSONB)))"_s,
                      j);
        // The batches of the old sale items, of the old DAV items and those named in the rows for
        // the new items. FOR NO KEY UPDATE blocks other writers yet lets foreign key checks
        // against the same batch go on.
        executaLinhas(c,
                      u"SELECT 1 FROM TT_LOT LOT WHERE (LOT.CODFIL, LOT.SEQUEN) IN ("
                      u"SELECT IVE.FILLOT, IVE.SEQLOT FROM "_s + fonte + u" INNER JOIN TT_IVE IVE ON "_s + kChaveVenda +
                          u" UNION SELECT IOR.FILLOT, IOR.SEQLOT FROM "_s + fonte + u" INNER JOIN TT_IOR IOR ON "_s +
                          kChaveDav + u" UNION SELECT J.FILLOT, J.SEQLOT FROM "_s + fonte +
                          u") ORDER BY LOT.CODFIL, LOT.SEQUEN FOR NO KEY UPDATE OF LOT"_s,
                      j);
    }

    // the existing pairs: those moved whole are cancelled, the others lose the moved share
    if (!cancelados.isEmpty()) {
        const QString j = json(cancelados);
        executaLinhas(c, u"UPDATE TT_IOR IOR SET FLGEST = 'C' FROM "_s + linhasJson(recursos) + u" WHERE "_s + kChaveDav, j);
        // QTDMOV and the split columns of a cancelled item stay as they are; of the quantities
        // only QTDFUT and QTDPEN go down. The new item with its shares is inserted further down,
        // as for a divided one.
        executaLinhas(c,
                      u"UPDATE TT_IVE IVE SET SITMOV = 'C', QTDFUT = IVE.QTDFUT - J.ENTREGAR, QTDPEN = IVE.QTDPEN - J.ENTREGAR, "
                      u"DUMMY = 'A', FLGFUT = 'E', SIGNAT = J.SIGNAT FROM "_s +
                          linhasJson(recursos) + u" WHERE "_s + kChaveVenda,
                      j);
        // every link of the item, whatever its state: the item itself is cancelled
        executaLinhas(c,
                      u"UPDATE TT_IVEXIPE SET FLGEST = 'C' WHERE (FILIVE, SEQIVE, NUMIVE) IN "
                      u"(SELECT J.CODFIL, J.SEQUEN, J.NUMITE FROM "_s +
                          linhasJson(recursos) + u')',
                      j);
    }
    if (!divididos.isEmpty()) {
        // Unlike in the cancelled case, QTDFUT and QTDPEN are not reduced here but replaced by the
        // row's values, a null one becoming 0.0000, so the row must already hold the final
        // figures.
        const QString j = json(divididos, [&linhas](const Movimento &m, QJsonObject &o) {
            o.insert(u"qtdfut"_s, LiteralNumero(linhas.at(m.ordem).Numero(u"QTDFUT"_s), 12, 4));
            o.insert(u"qtdpen"_s, LiteralNumero(linhas.at(m.ordem).Numero(u"QTDPEN"_s), 12, 4));
        });
        QStringList sets;
        for (const ColunaDividida &col : ColunasDivididasDav())
            sets << u"%1 = IOR.%1 - J.D_%1"_s.arg(col.nome);
        executaLinhas(c,
                      u"UPDATE TT_IOR IOR SET "_s + sets.join(u", "_s) + u" FROM "_s + linhasJson(recursos) +
                          u" WHERE "_s + kChaveDav,
                      j);
        sets = QStringList{u"QTDFUT = J.QTDFUT"_s, u"QTDPEN = J.QTDPEN"_s};
        // The same TRUNC appears in the INSERT of the new item; both must agree, or part of the
        // quantity would be lost or doubled.
        for (const ColunaDividida &col : ColunasDivididasVenda())
            if (ativa(col, recursos))
                sets << (col.trunca ? u"%1 = IVE.%1 - TRUNC(J.V_%1)"_s : u"%1 = IVE.%1 - J.V_%1"_s).arg(col.nome);
        sets << u"QTDMOV = IVE.QTDMOV - J.ENTREGAR"_s << u"QTD_CM = IVE.QTD_CM - J.ENTREGAR10"_s << u"DUMMY  = 'A'"_s
             << u"FLGFUT = 'E'"_s << u"SIGNAT = J.SIGNAT"_s;
        executaLinhas(c,
                      u"UPDATE TT_IVE IVE SET "_s + sets.join(u", "_s) + u" FROM "_s +
                          linhasJson(recursos, u"QTDFUT NUMERIC, QTDPEN NUMERIC"_s) + u" WHERE "_s + kChaveVenda,
                      j);

        // the purchase links of the moved quantity: those still to be ordered first, then
        // those ordered, ties in key order; covered links are cancelled, the first larger one
        // reduced
        Query links(&c);
        // The links hang on the sale item, reached through the DAV item's FILIVE, SEQIVE and
        // NUMIVE. Sorting by J.ORDEM first keeps each row's links together, which the loop below
        // relies on; OF IXI locks the links alone.
        links.SQL().SetText(
            u"SELECT J.ORDEM, IXI.CODFIL, IXI.SEQUEN, IXI.FLGEST, IXI.QTDENC FROM "_s + linhasJson(recursos) +
            u" INNER JOIN TT_IOR IOR ON "_s + kChaveDav +
            u" INNER JOIN TT_IVE IVE ON IVE.CODFIL = IOR.FILIVE AND IVE.SEQUEN = IOR.SEQIVE AND IVE.NUMITE = IOR.NUMIVE "
            u"INNER JOIN TT_IVEXIPE IXI ON IXI.FILIVE = IVE.CODFIL AND IXI.SEQIVE = IVE.SEQUEN AND IXI.NUMIVE = IVE.NUMITE "
            u"WHERE IXI.QTDENC > 0 AND IXI.FLGEST IN ('A','E') "
            u"ORDER BY J.ORDEM, IXI.FLGEST, IXI.CODFIL, IXI.SEQUEN FOR UPDATE OF IXI"_s);
        links.ParamByName(u"LINHAS"_s).SetAsString(j);
        links.Open();
        QJsonArray mudancas;
        // No row has position -1, so the first link read loads resto with its row's moved
        // quantity.
        int ordem = -1;
        double resto = 0;
        for (links.First(); !links.Eof(); links.Next()) {
            // A new row starts: what remained of the previous one is dropped, even if its links
            // did not cover it.
            if (links.FieldByName(u"ORDEM"_s).AsInteger() != ordem) {
                ordem = links.FieldByName(u"ORDEM"_s).AsInteger();
                resto = double(todos.at(ordem).entregar);
            }
            const double qtdenc = links.FieldByName(u"QTDENC"_s).AsFloat();
            QJsonObject o{{u"codfil"_s, links.FieldByName(u"CODFIL"_s).AsString()},
                          {u"sequen"_s, links.FieldByName(u"SEQUEN"_s).AsInteger()}};
            // Compared at four decimals so that residues of the binary subtraction do not decide.
            // With 5 moved and links of 3, 4 and 2, the first is cancelled and leaves 2, the
            // second is reduced by 2, and the third stays as it is.
            if (ArredondaDecimais(qtdenc, 4) <= ArredondaDecimais(resto, 4)) {
                resto -= qtdenc;
                o.insert(u"cancela"_s, true);
                mudancas.append(o);
            } else if (resto > 0) {
                o.insert(u"cancela"_s, false);
                o.insert(u"reduz"_s, LiteralNumero(resto, 10, 4));
                mudancas.append(o);
                // Makes resto negative, since qtdenc was larger: neither branch then applies to
                // the remaining links of this row.
                resto -= qtdenc;
            }
        }
        if (!mudancas.isEmpty()) {
            const QString fonte = u" FROM JSONB_TO_RECORDSET(CAST(:LINHAS AS JSONB)) AS J(CODFIL BPCHAR, SEQUEN INTEGER, "
                                  u"CANCELA BOOLEAN, REDUZ NUMERIC) WHERE IXI.CODFIL = J.CODFIL AND IXI.SEQUEN = J.SEQUEN"_s;
            QJsonArray cancela, reduz;
            for (const QJsonValue &v : mudancas)
                (v.toObject().value(u"cancela"_s).toBool() ? cancela : reduz).append(v);
            const auto texto = [](const QJsonArray &a) {
                return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
            };
            if (!cancela.isEmpty())
                executaLinhas(c, u"UPDATE TT_IVEXIPE IXI SET FLGEST = 'C'"_s + fonte, texto(cancela));
            if (!reduz.isEmpty())
                executaLinhas(c, u"UPDATE TT_IVEXIPE IXI SET QTDENC = IXI.QTDENC - J.REDUZ"_s + fonte, texto(reduz));
        }
    }

    // the new sale items: numbered after the last one of their sale, in the rows' order
    {
        // The maxima are read before any insert, so rows of one sale or DAV all bring the same
        // number; counting on from there is left to proximo.
        Query ultimos(&c);
        ultimos.SQL().SetText(u"SELECT J.ORDEM, (SELECT MAX(IVE.NUMITE) FROM TT_IVE IVE WHERE IVE.CODFIL = J.CODFIL "
                              u"AND IVE.SEQUEN = J.SEQUEN) AS ULTIMO, (SELECT MAX(IOR.NUMITE) FROM TT_IOR IOR "
                              u"WHERE IOR.CODFIL = J.IOR_CODFIL AND IOR.TIPPED = J.IOR_TIPPED AND IOR.NUMPED = J.IOR_NUMPED) "
                              u"AS ULTIMO_DAV, (SELECT MAX(IOR.ORDITE) FROM TT_IOR IOR WHERE IOR.CODFIL = J.IOR_CODFIL "
                              u"AND IOR.TIPPED = J.IOR_TIPPED AND IOR.NUMPED = J.IOR_NUMPED) AS ULTIMA_ORDEM FROM "_s +
                              linhasJson(recursos) + u" ORDER BY J.ORDEM"_s);
        ultimos.ParamByName(u"LINHAS"_s).SetAsString(jsonTodos);
        ultimos.Open();
        QMap<QString, int> venda, dav, ordemDav;
        for (ultimos.First(); !ultimos.Eof(); ultimos.Next()) {
            Movimento &m = todos[ultimos.FieldByName(u"ORDEM"_s).AsInteger()];
            const QString chaveVenda = m.codfil + u'|' + m.sequen;
            const QString chaveDav = m.iorCodfil + u'|' + m.iorTipped + u'|' + m.iorNumped;
            // The first row of a key takes over the stored maximum, or 0 when it is NULL, and each
            // row then adds one: with 7 as the last item, two rows of the same sale get 8 and 9.
            // NUMITE and ORDITE of a DAV count in separate maps because their maxima can differ.
            const auto proximo = [&ultimos](QMap<QString, int> &ultimo, const QString &chave, const char *campo) {
                const Field &f = ultimos.FieldByName(QString::fromLatin1(campo));
                if (!ultimo.contains(chave))
                    ultimo.insert(chave, f.IsNull() ? 0 : f.AsInteger());
                return ++ultimo[chave];
            };
            m.resultado.numeroItemVenda = proximo(venda, chaveVenda, "ULTIMO");
            m.resultado.numeroItemDav = proximo(dav, chaveDav, "ULTIMO_DAV");
            m.resultado.ordemItemDav = proximo(ordemDav, chaveDav, "ULTIMA_ORDEM");
        }
    }
    {
        // nomes and valores are matched by position: whatever is added to one needs its partner at
        // the same place in the other. A value starting with J comes from the row, one with IVE
        // from the old item.
        QStringList nomes{u"CODFIL"_s, u"SEQUEN"_s, u"NUMITE"_s, u"QTDMOV"_s};
        QStringList valores{u"IVE.CODFIL"_s, u"IVE.SEQUEN"_s, u"J.NOVO_NUMITE"_s, u"J.ENTREGAR10"_s};
        for (const ColunaDividida &col : ColunasDivididasVenda())
            if (ativa(col, recursos)) {
                nomes << col.nome;
                valores << (col.trunca ? u"TRUNC(J.V_%1)"_s : u"J.V_%1"_s).arg(col.nome);
            }
        nomes << u"SITKIT"_s << u"LANEST"_s << u"CODMUL"_s << u"VEN_DATHOR"_s << u"DUMMY"_s << u"FILLOT"_s << u"SEQLOT"_s
              << u"QTDPEN"_s << u"FLGFUT"_s << u"QTDFUT"_s;
        valores << u"'2'"_s << u"'R'"_s << u"'0'"_s << u"Agora()"_s << u"'A'"_s << u"J.FILLOT"_s << u"J.SEQLOT"_s
                << u"J.NOVO_QTDPEN"_s << u"J.NOVO_FLGFUT"_s << u"J.NOVO_QTDFUT"_s;
        // Read from the old item after the updates above, within the same unit of work, so the
        // SIGNAT copied here is the one just written there.
        QStringList copiadas = ColunasCopiadasVenda();
        if (recursos.IcmsEfetAtivo)
            copiadas += ColunasCopiadasVendaIcmsEfet();
        nomes += copiadas;
        for (const QString &col : copiadas)
            valores << u"IVE."_s + col;
        const QString j = json(todos, [&linhas](const Movimento &m, QJsonObject &o) {
            const LinhaTipoEntrega &l = linhas.at(m.ordem);
            const auto seNaoVazio = [](const QString &v) { return v.trimmed().isEmpty() ? QJsonValue() : QJsonValue(v); };
            o.insert(u"novo_numite"_s, m.resultado.numeroItemVenda);
            o.insert(u"fillot"_s, seNaoVazio(l.Texto(u"FILLOT"_s)));
            o.insert(u"seqlot"_s, seNaoVazio(l.Texto(u"SEQLOT"_s)));
            // QTDPEN, FLGFUT and QTDFUT are written only for these types; the others leave them empty
            if (QStringList{u"0"_s, u"2"_s, u"3"_s, u"7"_s}.contains(m.tipent)) {
                o.insert(u"novo_qtdpen"_s, LiteralNumero(double(m.entregar), 12, 4));
                if (m.tipent == u"7"_s)
                    o.insert(u"novo_flgfut"_s, u"E"_s);
            }
            if (m.tipent == u"7"_s)
                o.insert(u"novo_qtdfut"_s, LiteralNumero(double(m.entregar), 12, 4));
        });
        executaLinhas(c,
                      u"INSERT INTO TT_IVE (%1) SELECT %2 FROM "_s.arg(nomes.join(u", "_s), valores.join(u", "_s)) +
                          linhasJson(recursos, u"NOVO_NUMITE INTEGER, FILLOT BPCHAR, SEQLOT VARCHAR, NOVO_QTDPEN "
                                               u"NUMERIC, NOVO_FLGFUT BPCHAR, NOVO_QTDFUT NUMERIC"_s) +
                          u" INNER JOIN TT_IVE IVE ON "_s + kChaveVenda + u" ORDER BY J.ORDEM"_s,
                      j);
    }

    // the new DAV items, with the sub-stock of the new type: a type the branch keeps none for
    // ("6") gets none; any other type outside the table ("4" among them) keeps the sub-stock the
    // item has now
    {
        // One query per branch for the whole call; the map needs a value it can copy, hence
        // shared_ptr in place of the unique_ptr returned.
        QMap<QString, std::shared_ptr<Query>> estoques;
        const QString j = json(todos, [&](const Movimento &m, QJsonObject &o) {
            const LinhaTipoEntrega &l = linhas.at(m.ordem);
            const bool tipoNaTabela = SubestoquesTipoEntrega().contains(m.tipent);
            // Stays null when the type keeps no sub-stock, the branch has no record or its column
            // is null. With tipo_na_tabela true the CASE in the INSERT writes that NULL; only a
            // type outside the table falls back to IOR.CODMUL.
            QJsonValue codmul;
            if (tipoNaTabela && !SubestoquesTipoEntrega().value(m.tipent).isEmpty()) {
                if (!estoques.contains(m.codfil))
                    estoques.insert(m.codfil, std::shared_ptr<Query>(ConsultaEstoquesTipoEntrega(c, m.codfil).release()));
                const Query &e = *estoques.value(m.codfil);
                const QString campo = SubestoquesTipoEntrega().value(m.tipent);
                if (!e.IsEmpty() && !e.FieldByName(campo).IsNull())
                    codmul = e.FieldByName(campo).AsInteger();
            }
            // Address and lot are pairs: with one half blank both go in as NULL, so the new DAV
            // item does not hold half a key.
            const bool comEndereco = !l.Texto(u"FILEND"_s).trimmed().isEmpty() && !l.Texto(u"NUMEND"_s).trimmed().isEmpty();
            const bool comLote = !l.Texto(u"FILLOT"_s).trimmed().isEmpty() && !l.Texto(u"SEQLOT"_s).trimmed().isEmpty();
            o.insert(u"novo_numite"_s, m.resultado.numeroItemDav);
            o.insert(u"novo_ordite"_s, m.resultado.ordemItemDav);
            o.insert(u"novo_numive"_s, m.resultado.numeroItemVenda);
            o.insert(u"tipent"_s, m.tipent);
            o.insert(u"filend"_s, comEndereco ? QJsonValue(l.Texto(u"FILEND"_s)) : QJsonValue());
            o.insert(u"numend"_s, comEndereco ? QJsonValue(l.Valor(u"NUMEND"_s).toInt()) : QJsonValue());
            o.insert(u"tipo_na_tabela"_s, tipoNaTabela);
            o.insert(u"codmul"_s, codmul);
            o.insert(u"fillot"_s, comLote ? QJsonValue(l.Texto(u"FILLOT"_s)) : QJsonValue());
            o.insert(u"seqlot"_s, comLote ? QJsonValue(l.Texto(u"SEQLOT"_s)) : QJsonValue());
        });
        for (auto &e : estoques)
            e->Close();
        // Matched by position with valores, as for the sale items. FILIVE and SEQIVE repeat the
        // sale and NUMIVE takes the number of the new sale item, which ties the new pair together.
        QStringList nomes{u"CODFIL"_s, u"TIPPED"_s, u"NUMPED"_s, u"NUMITE"_s, u"ORDITE"_s, u"FILIVE"_s, u"SEQIVE"_s,
                          u"NUMIVE"_s, u"TIPENT"_s, u"FILEND"_s, u"NUMEND"_s, u"ENTREG"_s, u"ATU_EM"_s, u"FLGEST"_s,
                          u"CODMUL"_s, u"FILLOT"_s, u"SEQLOT"_s};
        QStringList valores{u"J.IOR_CODFIL"_s, u"J.IOR_TIPPED"_s, u"J.IOR_NUMPED"_s, u"J.NOVO_NUMITE"_s,
                            u"J.NOVO_ORDITE"_s, u"J.CODFIL"_s, u"J.SEQUEN"_s, u"J.NOVO_NUMIVE"_s,
                            u"J.TIPENT"_s, u"J.FILEND"_s, u"J.NUMEND"_s, u"Agora()"_s, u"Agora()"_s,
                            u"CAST('E' AS CHAR(1))"_s, u"CASE WHEN J.TIPO_NA_TABELA THEN J.CODMUL ELSE IOR.CODMUL END"_s,
                            u"J.FILLOT"_s, u"J.SEQLOT"_s};
        // No test of ativa() here, nor in linhasJson or calcula: the DAV table sets no optional
        // column, and one added to it would need the test in all of them.
        for (const ColunaDividida &col : ColunasDivididasDav()) {
            nomes << col.nome;
            valores << u"J.D_"_s + col.nome;
        }
        nomes += ColunasCopiadasDav();
        for (const QString &col : ColunasCopiadasDav())
            valores << u"IOR."_s + col;
        executaLinhas(c,
                      u"INSERT INTO TT_IOR (%1) SELECT %2 FROM "_s.arg(nomes.join(u", "_s), valores.join(u", "_s)) +
                          linhasJson(recursos, u"NOVO_NUMITE INTEGER, NOVO_ORDITE INTEGER, NOVO_NUMIVE INTEGER, "
                                               u"TIPENT VARCHAR, FILEND VARCHAR, NUMEND INTEGER, TIPO_NA_TABELA BOOLEAN, "
                                               u"CODMUL INTEGER, FILLOT VARCHAR, SEQLOT VARCHAR"_s) +
                          u" INNER JOIN TT_IOR IOR ON "_s + kChaveDav + u" ORDER BY J.ORDEM"_s,
                      j);
    }

    // One result per row, in the order of the rows given, so the two lists pair by position.
    QList<ResultadoTipoEntrega> resultados;
    for (const Movimento &m : todos)
        resultados << m.resultado;
    return resultados;
}

} // namespace

// Adds to each row the stored values that calcula divides; a column missing from a row would count
// as 0 there and move nothing. QTDMOV, the plain QTDITE, FATCON and the keys are not read here, so
// the row has to bring them. The rows may already be partly filled when it raises.
void LeColunasDivididas(Connection &conexao, QList<LinhaTipoEntrega> &linhas, const RecursosTipoEntrega &recursos)
{
    if (linhas.isEmpty())
        return;
    QStringList venda, dav;
    for (const ColunaDividida &col : ColunasDivididasVenda())
        if (ativa(col, recursos))
            venda << u"T."_s + col.nome;
    // Named with IOR_ in front, as calcula looks them up, because the sale item has some columns
    // of the same names.
    for (const ColunaDividida &col : ColunasDivididasDav())
        if (ativa(col, recursos))
            dav << u"T."_s + col.nome + u" AS IOR_"_s + col.nome;
    // Each key carries the row's index as i, which comes back as the first column and tells where
    // the values belong, whatever order the records arrive in.
    QJsonArray chavesVenda, chavesDav;
    for (int i = 0; i < linhas.size(); ++i) {
        const LinhaTipoEntrega &l = linhas.at(i);
        chavesVenda.append(QJsonObject{{u"i"_s, i},
                                       {u"codfil"_s, l.Texto(u"CODFIL"_s)},
                                       {u"sequen"_s, l.Texto(u"SEQUEN"_s)},
                                       {u"numite"_s, l.Valor(u"NUMITE"_s).toInt()}});
        chavesDav.append(QJsonObject{{u"i"_s, i},
                                     {u"codfil"_s, l.Texto(u"IOR_CODFIL"_s)},
                                     {u"tipped"_s, l.Texto(u"IOR_TIPPED"_s)},
                                     {u"numped"_s, l.Texto(u"IOR_NUMPED"_s)},
                                     {u"numite"_s, l.Valor(u"IOR_NUMITE"_s).toInt()}});
    }

    // the columns of every row's item, in one statement per table (the keys bound as one JSON
    // value, so its text stays the same), into the rows' values; which rows had none
    const auto le = [&](const QStringList &colunas, const QString &tabela, const QString &chave,
                        const QString &juncao, const QJsonArray &chaves) {
        Query q(&conexao);
        q.SQL().Assign({u"SELECT X.I, "_s + colunas.join(u", "_s),
                        u"  FROM JSONB_TO_RECORDSET(CAST(:CHAVES AS JSONB)) AS X(I INTEGER, "_s + chave + u")"_s,
                        u"  JOIN "_s + tabela + u" T ON "_s + juncao});
        q.ParamByName(u"CHAVES"_s).SetAsString(QString::fromUtf8(QJsonDocument(chaves).toJson(QJsonDocument::Compact)));
        q.Open();
        QList<bool> achadas(linhas.size(), false);
        for (q.First(); !q.Eof(); q.Next()) {
            const int i = q.Fields(0).AsInteger();
            achadas[i] = true;
            for (int c = 1; c < q.FieldCount(); ++c)
                linhas[i].Define(q.Fields(c).FieldName(), q.Fields(c).Value());
        }
        return achadas;
    };
    const QList<bool> vendas =
        le(venda, u"TT_IVE"_s, u"CODFIL BPCHAR, SEQUEN BPCHAR, NUMITE INTEGER"_s,
           u"T.CODFIL = X.CODFIL AND T.SEQUEN = X.SEQUEN AND T.NUMITE = X.NUMITE"_s, chavesVenda);
    const QList<bool> davs =
        le(dav, u"TT_IOR"_s, u"CODFIL BPCHAR, TIPPED BPCHAR, NUMPED BPCHAR, NUMITE INTEGER"_s,
           u"T.CODFIL = X.CODFIL AND T.TIPPED = X.TIPPED AND T.NUMPED = X.NUMPED AND T.NUMITE = X.NUMITE"_s, chavesDav);
    // the first row, in the given order, whose sale item or DAV item is gone
    for (int i = 0; i < linhas.size(); ++i) {
        const LinhaTipoEntrega &l = linhas.at(i);
        const QString item = l.Texto(u"CODFIL"_s) + u"/"_s + l.Texto(u"SEQUEN"_s) + u"-"_s + l.Texto(u"NUMITE"_s);
        if (!vendas.at(i))
            throw Exception(u"O item %1 da venda não existe mais."_s.arg(item));
        if (!davs.at(i))
            throw Exception(u"O item do DAV do item %1 da venda não existe mais."_s.arg(item));
    }
}

ResultadoTipoEntrega AlteraTipoEntrega(Connection &conexao, const LinhaTipoEntrega &linha,
                                       const RecursosTipoEntrega &recursos)
{
    // first() is valid because moveTodos gives one result for each row, here exactly one.
    return AlteraTiposEntrega(conexao, {linha}, recursos).first();
}

// All rows share one unit of work, committed only after the last statement, so one failing row
// keeps the whole batch from being committed. An empty list runs none of the move's statements and
// returns an empty list.
QList<ResultadoTipoEntrega> AlteraTiposEntrega(Connection &conexao, const QList<LinhaTipoEntrega> &linhas,
                                               const RecursosTipoEntrega &recursos)
{
    try {
        // Declared inside the try: on an exception it is destroyed, uncommitted, before the
        // handler runs, so no message is shown while it is still open.
        UnitOfWork unidade(conexao);
        const QList<ResultadoTipoEntrega> r = moveTodos(conexao, linhas, recursos);
        unidade.Commit();
        return r;
    } catch (const Exception &e) {
        const QString contexto = kErroAlteraTipoEntrega + u"\r\n"_s;
        TfrmMsgDBError *formulario = TfrmMsgDBError::Instancia();
        // A database error goes to the error form when there is one; any other Exception, or the
        // lack of a form, gets the plain message.
        if (formulario && dynamic_cast<const EDatabaseError *>(&e))
            formulario->TrataExcecao(nullptr, e, contexto);
        else
            ExibeMensagem(contexto + e.Message(), u"Erro"_s, TipoMensagem::Erro);
        // Raised again after the message, so the caller learns of the failure and need not show it
        // a second time.
        throw;
    }
}
