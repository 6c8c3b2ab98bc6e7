#include "ShaderRunCost.h"

#include "ShaderSourceCheck.h"

#include <glslang/Include/intermediate.h>
#include <glslang/MachineIndependent/localintermediate.h>
#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

namespace {

using glslang::TIntermAggregate;
using glslang::TIntermBinary;
using glslang::TIntermLoop;
using glslang::TIntermOperator;
using glslang::TIntermSymbol;
using glslang::TIntermTyped;
using glslang::TIntermUnary;

// Costs stop here: far past any bound, and finite in any sum or product.
constexpr double kHeld = 1e30;

double Held(double v)
{
    return std::min(v, kHeld);
}

// What operators cost, in operations of one component (the host runs a vec4 sum as four). A
// function of the host's maths library runs a polynomial of many steps; a texture read finds,
// fetches and filters several texels. Measured on a software host: a sin() of a float takes what
// some 30 sums do, a texture read some 100, a vec4 of a mat4 times a vec4 some 60.
constexpr double kLibraryFunction = 32;
constexpr double kRoot = 4;  // a square root or its inverse: one step of the processor
constexpr double kTextureRead = 96;
constexpr double kMatrixStep = 4;  // a product's multiply-adds, each

double Components(const glslang::TType& type)
{
    if (type.isMatrix())
        return double(type.getMatrixCols() * type.getMatrixRows());
    return double(std::max(type.getVectorSize(), 1));
}

double OperandComponents(const TIntermOperator& node)
{
    if (const TIntermUnary* unary = node.getAsUnaryNode())
        return Components(unary->getOperand()->getType());
    if (const TIntermBinary* binary = node.getAsBinaryNode())
        return Components(binary->getLeft()->getType());
    if (const TIntermAggregate* aggregate = node.getAsAggregate(); aggregate && !aggregate->getSequence().empty())
        if (const TIntermTyped* first = aggregate->getSequence()[0]->getAsTyped())
            return Components(first->getType());
    return Components(node.getType());
}

// What the operator of `node` computes itself, its operands not told.
double OperatorCost(const TIntermOperator& node)
{
    using namespace glslang;
    if (node.isTexture())
        return kTextureRead;
    if (node.isConstructor())
        return 0;
    const double n = Components(node.getType());
    switch (node.getOp()) {
    case EOpNull:
    case EOpSequence:
    case EOpFunction:
    case EOpFunctionCall:
    case EOpParameters:
    case EOpLinkerObjects:
    case EOpAssign:
    case EOpComma:
    case EOpIndexDirect:
    case EOpIndexDirectStruct:
    case EOpVectorSwizzle:
        return 0;
    case EOpSin:
    case EOpCos:
    case EOpTan:
    case EOpAsin:
    case EOpAcos:
    case EOpAtan:
    case EOpPow:
    case EOpExp:
    case EOpLog:
    case EOpExp2:
    case EOpLog2:
        return kLibraryFunction * n;
    case EOpSqrt:
    case EOpInverseSqrt:
        return kRoot * n;
    case EOpLength:
    case EOpDistance:
    case EOpDot:
        return OperandComponents(node) + (node.getOp() == EOpDot ? 0 : kRoot);
    case EOpNormalize:
        return 3 * n + kRoot;  // the sum of squares, its inverse root, a product each
    case EOpCross:
        return 6;
    case EOpMix:
    case EOpSmoothStep:
    case EOpClamp:
    case EOpFaceForward:
    case EOpReflect:
    case EOpRefract:
        return 3 * n;
    case EOpMatrixTimesVector:
    case EOpVectorTimesMatrix:
    case EOpVectorTimesMatrixAssign:
        return kMatrixStep * n * n;
    case EOpMatrixTimesMatrix:
    case EOpMatrixTimesMatrixAssign:
        return kMatrixStep * n * std::sqrt(n);
    default:
        return n;
    }
}

bool IsAssignment(glslang::TOperator op)
{
    return op >= glslang::EOpAssign && op <= glslang::EOpRightShiftAssign;
}

bool IsStep(glslang::TOperator op)
{
    using namespace glslang;
    return op == EOpPostIncrement || op == EOpPreIncrement || op == EOpPostDecrement || op == EOpPreDecrement;
}

// The variable a written operand names, through indexes and swizzles; 0 for none.
long long WrittenVariable(const TIntermTyped* target)
{
    while (target) {
        if (const TIntermSymbol* symbol = target->getAsSymbolNode())
            return symbol->getId();
        const TIntermBinary* binary = target->getAsBinaryNode();
        if (!binary)
            return 0;
        target = binary->getLeft();
    }
    return 0;
}

std::optional<double> ConstantValue(const TIntermTyped* node)
{
    const glslang::TIntermConstantUnion* constant = node ? node->getAsConstantUnion() : nullptr;
    if (!constant || !node->getType().isScalar() || constant->getConstArray().size() < 1)
        return std::nullopt;
    const glslang::TConstUnion& value = constant->getConstArray()[0];
    switch (value.getType()) {
    case glslang::EbtInt:
        return double(value.getIConst());
    case glslang::EbtUint:
        return double(value.getUConst());
    case glslang::EbtFloat:
    case glslang::EbtDouble:
        return value.getDConst();
    default:
        return std::nullopt;
    }
}

// A loop's counter as its condition tests it: "counter op limit".
struct SCounterTest
{
    const TIntermSymbol* counter = nullptr;
    glslang::TOperator op = glslang::EOpNull;
    double limit = 0;
};

glslang::TOperator Mirrored(glslang::TOperator op)
{
    using namespace glslang;
    switch (op) {
    case EOpLessThan:
        return EOpGreaterThan;
    case EOpGreaterThan:
        return EOpLessThan;
    case EOpLessThanEqual:
        return EOpGreaterThanEqual;
    case EOpGreaterThanEqual:
        return EOpLessThanEqual;
    default:
        return op;
    }
}

// The terms of a condition the loop ends at once false: the condition, or each side of an &&.
void CounterTests(const TIntermTyped* condition, std::vector<SCounterTest>& tests)
{
    using namespace glslang;
    const TIntermBinary* binary = condition ? condition->getAsBinaryNode() : nullptr;
    if (!binary)
        return;
    const TOperator op = binary->getOp();
    if (op == EOpLogicalAnd) {
        CounterTests(binary->getLeft(), tests);
        CounterTests(binary->getRight(), tests);
        return;
    }
    if (op != EOpLessThan && op != EOpGreaterThan && op != EOpLessThanEqual && op != EOpGreaterThanEqual &&
        op != EOpNotEqual)
        return;
    const auto counter = [](const TIntermTyped* side) -> const TIntermSymbol* {
        const TIntermSymbol* symbol = side->getAsSymbolNode();
        // A local scalar: nothing but the function itself can change it.
        if (!symbol || symbol->getQualifier().storage != EvqTemporary || !symbol->getType().isScalar())
            return nullptr;
        const TBasicType type = symbol->getBasicType();
        return type == EbtInt || type == EbtUint || type == EbtFloat ? symbol : nullptr;
    };
    if (const TIntermSymbol* left = counter(binary->getLeft()); left && ConstantValue(binary->getRight()))
        tests.push_back({left, op, *ConstantValue(binary->getRight())});
    else if (const TIntermSymbol* right = counter(binary->getRight()); right && ConstantValue(binary->getLeft()))
        tests.push_back({right, Mirrored(op), *ConstantValue(binary->getLeft())});
}

// The turns of a counter from `from` while "counter op to" holds, stepping by `by`; nullopt when
// it never stops (it stands still, steps away from its limit or past it: it would run until it
// wraps, as good as without end).
std::optional<double> CountedTurns(double from, glslang::TOperator op, double to, double by)
{
    using namespace glslang;
    if (!std::isfinite(from) || !std::isfinite(to) || !std::isfinite(by))
        return std::nullopt;
    const bool holds = op == EOpLessThan ? from < to : op == EOpLessThanEqual ? from <= to
                       : op == EOpGreaterThan ? from > to : op == EOpGreaterThanEqual ? from >= to : from != to;
    if (!holds)
        return 0.0;
    const double span = (to - from) / by;  // steps to reach the limit
    if (op == EOpNotEqual)
        return span > 0 && std::isfinite(span) && span == std::floor(span) ? std::optional(Held(span)) : std::nullopt;
    const bool rising = op == EOpLessThan || op == EOpLessThanEqual;
    if (rising ? !(by > 0) : !(by < 0))
        return std::nullopt;
    return Held(op == EOpLessThan || op == EOpGreaterThan ? std::ceil(span) : std::floor(span) + 1);
}

class CRunWalker
{
public:
    explicit CRunWalker(TIntermNode* root)
    {
        if (TIntermAggregate* top = root ? root->getAsAggregate() : nullptr)
            for (TIntermNode* node : top->getSequence())
                if (TIntermAggregate* f = node ? node->getAsAggregate() : nullptr;
                    f && f->getOp() == glslang::EOpFunction)
                    m_functions[std::string(f->getName().c_str())] = {f};
    }

    SShaderRun Main()
    {
        SShaderRun run;
        run.operations = Function("main(", glslang::TSourceLoc());
        run.unbounded = m_unbounded;
        run.unboundedLine = m_unbounded.empty() ? 0 : m_unbounded[0].line;
        return run;
    }

private:
    static constexpr uint32_t kMostNested = 4096;

    struct SFunction
    {
        TIntermAggregate* node = nullptr;
        double cost = 0;
        bool done = false;
        bool busy = false;
    };

    // Holds a null list on the stack while the walk is inside a node other than a statement list.
    struct SBarrier
    {
        explicit SBarrier(std::vector<std::span<TIntermNode* const>>& stack) : m_stack(stack) { m_stack.emplace_back(); }
        ~SBarrier() { m_stack.pop_back(); }
        SBarrier(const SBarrier&) = delete;
        SBarrier& operator=(const SBarrier&) = delete;
        std::vector<std::span<TIntermNode* const>>& m_stack;
    };

    void Unbounded(const glslang::TSourceLoc& at, bool tail = false)
    {
        const SShaderLoop loop{uint32_t(std::max(at.line, 1)), uint32_t(std::max(at.column, 0)), tail};
        if (std::find_if(m_unbounded.begin(), m_unbounded.end(), [&](const SShaderLoop& l) {
                return l.line == loop.line && l.column == loop.column;
            }) == m_unbounded.end())
            m_unbounded.push_back(loop);
    }

    double Function(const std::string& name, const glslang::TSourceLoc& at)
    {
        const auto found = m_functions.find(name);
        if (found == m_functions.end())
            return 0;
        SFunction& f = found->second;
        if (f.busy) {  // a call back to itself: no bound on its depth
            Unbounded(at);
            return 0;
        }
        if (!f.done) {
            f.busy = true;
            double cost = 0;
            for (TIntermNode* part : f.node->getSequence())
                cost = Held(cost + Cost(part));
            f.busy = false;
            f.cost = cost;
            f.done = true;
        }
        return f.cost;
    }

    // The parameters of a function a call names that the call may write: its out and inout ones.
    bool WritesArgument(const TIntermAggregate& call, size_t index) const
    {
        const auto found = m_functions.find(std::string(call.getName().c_str()));
        if (found == m_functions.end())
            return true;  // not known: assume it writes
        const auto& parts = found->second.node->getSequence();
        const TIntermAggregate* parameters = parts.empty() || !parts[0] ? nullptr : parts[0]->getAsAggregate();
        if (!parameters || index >= parameters->getSequence().size())
            return true;
        const TIntermTyped* parameter = parameters->getSequence()[index]->getAsTyped();
        const glslang::TStorageQualifier storage =
            parameter ? parameter->getQualifier().storage : glslang::EvqInOut;
        return storage == glslang::EvqOut || storage == glslang::EvqInOut;
    }

    // The nodes under `node` that write variable `id`.
    void Writes(TIntermNode* node, long long id, std::vector<TIntermNode*>& found, uint32_t depth = 0) const
    {
        if (!node || depth > kMostNested)
            return;
        if (TIntermBinary* binary = node->getAsBinaryNode()) {
            if (IsAssignment(binary->getOp()) && WrittenVariable(binary->getLeft()) == id)
                found.push_back(node);
            Writes(binary->getLeft(), id, found, depth + 1);
            Writes(binary->getRight(), id, found, depth + 1);
        } else if (TIntermUnary* unary = node->getAsUnaryNode()) {
            if (IsStep(unary->getOp()) && WrittenVariable(unary->getOperand()) == id)
                found.push_back(node);
            Writes(unary->getOperand(), id, found, depth + 1);
        } else if (TIntermAggregate* aggregate = node->getAsAggregate()) {
            const auto& parts = aggregate->getSequence();
            for (size_t i = 0; i < parts.size(); ++i) {
                if (aggregate->getOp() == glslang::EOpFunctionCall && parts[i] &&
                    WrittenVariable(parts[i]->getAsTyped()) == id && WritesArgument(*aggregate, i))
                    found.push_back(node);
                Writes(parts[i], id, found, depth + 1);
            }
        } else if (glslang::TIntermSelection* selection = node->getAsSelectionNode()) {
            Writes(selection->getCondition(), id, found, depth + 1);
            Writes(selection->getTrueBlock(), id, found, depth + 1);
            Writes(selection->getFalseBlock(), id, found, depth + 1);
        } else if (TIntermLoop* loop = node->getAsLoopNode()) {
            Writes(loop->getTest(), id, found, depth + 1);
            Writes(loop->getBody(), id, found, depth + 1);
            Writes(loop->getTerminal(), id, found, depth + 1);
        } else if (glslang::TIntermBranch* branch = node->getAsBranchNode()) {
            Writes(branch->getExpression(), id, found, depth + 1);
        } else if (glslang::TIntermSwitch* choice = node->getAsSwitchNode()) {
            Writes(choice->getCondition(), id, found, depth + 1);
            Writes(choice->getBody(), id, found, depth + 1);
        }
    }

    // Whether a continue of the loop whose body is `node` is found there (not in loops within it).
    static bool Continues(TIntermNode* node, uint32_t depth = 0)
    {
        if (!node || depth > kMostNested)
            return false;
        if (const glslang::TIntermBranch* branch = node->getAsBranchNode())
            return branch->getFlowOp() == glslang::EOpContinue;
        if (TIntermAggregate* aggregate = node->getAsAggregate()) {
            for (TIntermNode* part : aggregate->getSequence())
                if (Continues(part, depth + 1))
                    return true;
            return false;
        }
        if (glslang::TIntermSelection* selection = node->getAsSelectionNode())
            return Continues(selection->getTrueBlock(), depth + 1) || Continues(selection->getFalseBlock(), depth + 1);
        return false;
    }

    // The constant the counter `id` holds when the statements before a loop have run: set last by
    // one of them to a constant, and written by none after. The lists of statements the loop lies
    // in are searched from the innermost out, as far as each runs straight into the next (blocks
    // and a for's start do; a branch or a loop around it ends the search).
    std::optional<double> StartOf(long long id) const
    {
        for (size_t level = m_before.size(); level-- > 0;) {
            const std::span<TIntermNode* const> before = m_before[level];
            if (before.data() == nullptr)
                return std::nullopt;  // a branch, a loop or an expression: no list runs straight to here
            for (size_t k = before.size(); k-- > 0;) {
                TIntermNode* statement = before[k];
                // A declaration list is a sequence of its initialisations; a plain statement stands alone.
                std::span<TIntermNode* const> parts(&before[k], 1);
                if (TIntermAggregate* list = statement ? statement->getAsAggregate() : nullptr;
                    list && list->getOp() == glslang::EOpSequence)
                    parts = std::span<TIntermNode* const>(list->getSequence().data(), list->getSequence().size());
                for (size_t j = parts.size(); j-- > 0;) {
                    TIntermBinary* set = parts[j] ? parts[j]->getAsBinaryNode() : nullptr;
                    if (set && set->getOp() == glslang::EOpAssign && set->getLeft()->getAsSymbolNode() &&
                        WrittenVariable(set->getLeft()) == id)
                        return ConstantValue(set->getRight());
                    std::vector<TIntermNode*> writes;
                    Writes(parts[j], id, writes);
                    if (!writes.empty())
                        return std::nullopt;
                }
            }
        }
        return std::nullopt;
    }

    // The step of a write of counter `id` by a constant; nullopt for any other write.
    static std::optional<double> StepOf(TIntermNode* write, long long id)
    {
        using namespace glslang;
        if (const TIntermUnary* unary = write->getAsUnaryNode()) {
            const TOperator op = unary->getOp();
            return op == EOpPostIncrement || op == EOpPreIncrement ? 1.0 : -1.0;
        }
        const TIntermBinary* binary = write->getAsBinaryNode();
        if (!binary || !binary->getLeft()->getAsSymbolNode())
            return std::nullopt;
        if (binary->getOp() == EOpAddAssign || binary->getOp() == EOpSubAssign) {
            const std::optional<double> by = ConstantValue(binary->getRight());
            return by && binary->getOp() == EOpSubAssign ? std::optional(-*by) : by;
        }
        const TIntermBinary* sum = binary->getOp() == EOpAssign ? binary->getRight()->getAsBinaryNode() : nullptr;
        if (!sum || (sum->getOp() != EOpAdd && sum->getOp() != EOpSub))
            return std::nullopt;
        const auto isCounter = [&](const TIntermTyped* side) {
            return side->getAsSymbolNode() && side->getAsSymbolNode()->getId() == id;
        };
        if (isCounter(sum->getLeft()) && ConstantValue(sum->getRight()))
            return sum->getOp() == EOpSub ? -*ConstantValue(sum->getRight()) : *ConstantValue(sum->getRight());
        if (sum->getOp() == EOpAdd && isCounter(sum->getRight()) && ConstantValue(sum->getLeft()))
            return *ConstantValue(sum->getLeft());
        return std::nullopt;
    }

    // Whether `write` runs once every turn: the loop's step, an operand of its comma list, or a
    // statement of the body's own list when no continue may skip it.
    static bool EveryTurn(const TIntermLoop& loop, TIntermNode* write)
    {
        const auto inStep = [&](auto& self, TIntermNode* node) -> bool {
            if (node == write)
                return true;
            // The front end makes a comma list an aggregate of its operands.
            const TIntermAggregate* comma = node ? node->getAsAggregate() : nullptr;
            if (!comma || comma->getOp() != glslang::EOpComma)
                return false;
            for (TIntermNode* operand : comma->getSequence())
                if (self(self, operand))
                    return true;
            return false;
        };
        if (loop.getTerminal() && inStep(inStep, loop.getTerminal()))
            return true;
        TIntermNode* body = loop.getBody();
        if (!body || Continues(body))
            return false;
        if (body == write)
            return true;
        const TIntermAggregate* list = body->getAsAggregate();
        if (!list || list->getOp() != glslang::EOpSequence)
            return false;
        const auto& parts = list->getSequence();
        return std::find(parts.begin(), parts.end(), write) != parts.end();
    }

    // The counter of an exit test at the head of a loop's body, "if (++counter > limit) break;", the
    // form the playback bounds loops by (ShaderLoopGuard): its turns, the last one ending at the test.
    std::optional<double> GuardTurns(const TIntermLoop& loop) const
    {
        using namespace glslang;
        const TIntermAggregate* body = loop.getBody() ? loop.getBody()->getAsAggregate() : nullptr;
        if (!body || body->getOp() != EOpSequence || body->getSequence().empty() || !body->getSequence()[0])
            return std::nullopt;
        TIntermSelection* exit = body->getSequence()[0]->getAsSelectionNode();
        if (!exit || exit->getFalseBlock() || !exit->getTrueBlock())
            return std::nullopt;
        TIntermNode* then = exit->getTrueBlock();
        if (const TIntermAggregate* block = then->getAsAggregate();
            block && block->getOp() == EOpSequence && block->getSequence().size() == 1)
            then = block->getSequence()[0];
        const TIntermBranch* leave = then ? then->getAsBranchNode() : nullptr;
        const TIntermBinary* test = exit->getCondition() ? exit->getCondition()->getAsBinaryNode() : nullptr;
        if (!leave || leave->getFlowOp() != EOpBreak || !test || test->getOp() != EOpGreaterThan)
            return std::nullopt;
        const TIntermUnary* step = test->getLeft()->getAsUnaryNode();
        const TIntermSymbol* counter = step && step->getOp() == EOpPreIncrement ? step->getOperand()->getAsSymbolNode()
                                                                               : nullptr;
        const std::optional<double> limit = ConstantValue(test->getRight());
        if (!counter || !limit || counter->getQualifier().storage != EvqTemporary ||
            !counter->getType().isScalar() || counter->getBasicType() != EbtInt)
            return std::nullopt;
        std::vector<TIntermNode*> writes;
        Writes(loop.getTest(), counter->getId(), writes);
        Writes(loop.getBody(), counter->getId(), writes);
        Writes(loop.getTerminal(), counter->getId(), writes);
        const std::optional<double> from = StartOf(counter->getId());
        if (writes.size() != 1 || !from)
            return std::nullopt;
        return std::max(*limit - *from, 0.0) + 1;
    }

    // The most turns of `loop`; nullopt when no bound is known.
    std::optional<double> Turns(const TIntermLoop& loop) const
    {
        std::vector<SCounterTest> tests;
        CounterTests(loop.getTest(), tests);
        std::optional<double> fewest = GuardTurns(loop);
        for (const SCounterTest& test : tests) {
            const long long id = test.counter->getId();
            std::vector<TIntermNode*> writes;
            Writes(loop.getTest(), id, writes);
            Writes(loop.getBody(), id, writes);
            Writes(loop.getTerminal(), id, writes);
            if (writes.size() != 1 || !EveryTurn(loop, writes[0]))
                continue;
            const std::optional<double> from = StartOf(id);
            const std::optional<double> by = StepOf(writes[0], id);
            if (!from || !by)
                continue;
            std::optional<double> turns = CountedTurns(*from, test.op, test.limit, *by);
            if (turns && !loop.testFirst())
                turns = Held(*turns + 1);  // a do loop's body runs before the first test
            if (turns && (!fewest || *turns < *fewest))
                fewest = turns;
        }
        return fewest;
    }

    double Loop(const TIntermLoop& loop)
    {
        const std::optional<double> turns = Turns(loop);
        if (!turns)
            Unbounded(loop.getLoc(), !loop.testFirst());
        const SBarrier barrier(m_before);
        const double test = Cost(loop.getTest());
        const double turn = 1 + test + Cost(loop.getBody()) + Cost(loop.getTerminal());
        return Held(turns.value_or(1) * turn + test);
    }

    double Cost(TIntermNode* node)
    {
        if (!node)
            return 0;
        if (++m_nested > kMostNested) {  // far past any tree of a source the source check passes
            --m_nested;
            return kHeld;
        }
        const double cost = Held(NodeCost(*node));
        --m_nested;
        return cost;
    }

    double NodeCost(TIntermNode& node)
    {
        if (TIntermLoop* loop = node.getAsLoopNode())
            return Loop(*loop);
        TIntermAggregate* aggregate = node.getAsAggregate();
        if (aggregate && aggregate->getOp() == glslang::EOpSequence) {  // statements, run in turn
            const auto& parts = aggregate->getSequence();
            double cost = 0;
            for (size_t i = 0; i < parts.size(); ++i) {
                m_before.emplace_back(parts.data(), i);
                cost = Held(cost + Cost(parts[i]));
                m_before.pop_back();
            }
            return cost;
        }
        const SBarrier barrier(m_before);
        if (TIntermBinary* binary = node.getAsBinaryNode())
            return OperatorCost(*binary) + Cost(binary->getLeft()) + Cost(binary->getRight());
        if (TIntermUnary* unary = node.getAsUnaryNode())
            return OperatorCost(*unary) + Cost(unary->getOperand());
        if (glslang::TIntermSelection* selection = node.getAsSelectionNode())
            return 1 + Cost(selection->getCondition()) +
                   std::max(Cost(selection->getTrueBlock()), Cost(selection->getFalseBlock()));
        if (glslang::TIntermBranch* branch = node.getAsBranchNode())
            return Cost(branch->getExpression());
        if (glslang::TIntermSwitch* choice = node.getAsSwitchNode())
            return 1 + Cost(choice->getCondition()) + Cost(choice->getBody());
        if (!aggregate)
            return 0;  // a name or a constant
        double cost = OperatorCost(*aggregate);
        for (TIntermNode* part : aggregate->getSequence())
            cost = Held(cost + Cost(part));
        if (aggregate->getOp() == glslang::EOpFunctionCall)
            cost = Held(cost + Function(std::string(aggregate->getName().c_str()), aggregate->getLoc()));
        return cost;
    }

    std::unordered_map<std::string, SFunction> m_functions;
    std::vector<SShaderLoop> m_unbounded;
    uint32_t m_nested = 0;
    // The statement lists the walk is in, each up to the statement walked; a null list where a
    // branch, loop or expression lies between.
    std::vector<std::span<TIntermNode* const>> m_before;
};

std::string Figure(double v)
{
    char text[32];
    snprintf(text, sizeof text, v < 1e6 ? "%.0f" : "%.3g", v);
    return text;
}

// The front end's first error, on one line.
std::string FirstError(const char* log)
{
    std::string text = log ? log : "";
    const size_t at = text.find("ERROR: ");
    text = text.substr(at == std::string::npos ? 0 : at + 7);
    text = text.substr(0, text.find('\n'));
    return text.empty() ? "no tree" : text;
}

// The front end keeps process-wide tables: set up once, and one source compiled at a time.
std::mutex& FrontEnd()
{
    static std::mutex lock;
    static const bool ready = glslang::InitializeProcess();
    (void)ready;
    return lock;
}

} // namespace

SShaderRun ShaderRun(std::string_view source, bool fragment)
{
    if (!ShaderSourceRefusal(source).empty())
        return {};
    const std::lock_guard<std::mutex> hold(FrontEnd());
    const char* text = source.data();
    const int length = int(source.size());
    const auto messages = EShMessages(EShMsgRelaxedErrors | EShMsgSuppressWarnings);
    // As written (GLSL ES 1.00 without a #version); hosts take more than ES 1.00 asks for (arrays
    // written as types, as in vec4[3]): then as desktop GLSL 1.30, which has all of it.
    std::string why;
    for (const bool desktop : {false, true}) {
        glslang::TShader shader(fragment ? EShLangFragment : EShLangVertex);
        shader.setStringsWithLengths(&text, &length, 1);
        if (!shader.parse(GetDefaultResources(), desktop ? 130 : 100, desktop ? ENoProfile : EEsProfile, desktop,
                          false, messages)) {
            if (why.empty())
                why = FirstError(shader.getInfoLog());
            continue;
        }
        return CRunWalker(shader.getIntermediate()->getTreeRoot()).Main();
    }
    SShaderRun unread;
    unread.unread = why;
    return unread;
}

std::string DrawRunRefusal(double fragment, double pixels, double vertex, double vertices, double bound,
                           double perSecond, double spent)
{
    const double total = DrawRunOperations(fragment, pixels, vertex, vertices);
    std::string why = "its shaders would run " + Figure(total) + " operations (" + Figure(fragment) +
                      " a pixel over " + Figure(pixels) + " pixels, " + Figure(vertex) + " a vertex over " +
                      Figure(vertices) + " vertices)";
    if (perSecond <= 0)
        return why + ", more than the " + Figure(bound) +
               " a draw may run (analysis option 103 sets that bound, in millions)";
    char seconds[64];
    snprintf(seconds, sizeof seconds, "%.2g s", spent);
    return why + ", some " + Figure(total / perSecond) + " s on this host, which runs " + Figure(perSecond) +
           " a second; the draws of a frame may take " + Figure(kFrameSeconds) + " s (" + Figure(bound) +
           "), and those before it in this frame take " + seconds +
           " (analysis option 103 sets a bound a draw instead, in millions)";
}

std::string UnboundedRunRefusal(const SShaderRun& run, bool fragment)
{
    const std::string shader = fragment ? "its fragment shader" : "its vertex shader";
    if (!run.unread.empty())
        return shader + " could not be read to bound its run (" + run.unread + ")";
    return shader + " has a loop at line " + std::to_string(run.unboundedLine) +
           " whose turns cannot be bounded: no counter of it starts at a constant, is tested against a constant and "
           "steps by a constant once every turn";
}
