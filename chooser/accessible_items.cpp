#include "chooser/accessible_items.h"

#include <oleacc.h>

#include "chooser/chooser_window.h"
#include "chooser/item_markup.h"
#include "chooser/owner_drawn.h"
#include "system/library_loading.h"
#include "system/status.h"

static constexpr char AccessibilityLibrary[] = "oleacc.dll";
static constexpr char AutomationLibrary[] = "oleaut32.dll";
// An indented item's description: its level in the path, the drive root's
// being 1.
static constexpr char LevelFormat[] = "Level %d";

// ---- Looked up by the first answer (see AnswerItemsObject); read by the
// ---- objects' methods, which only run once an answer has been given.
using CreateStandardFunction = HRESULT(WINAPI *)(HWND, LONG, REFIID, void **);
using ResultFromObjectFunction = LRESULT(WINAPI *)(REFIID, WPARAM, LPUNKNOWN);
using AllocateStringFunction = BSTR(WINAPI *)(const OLECHAR *);
static CreateStandardFunction CreateStandard;
static ResultFromObjectFunction ResultFromObject;
static AllocateStringFunction AllocateString;

// The messages that ask a list box or a combo box about its items.
struct ItemMessages {
    UINT count, textLength, text, selection, focus;
};
static constexpr ItemMessages ListMessages = {LB_GETCOUNT, LB_GETTEXTLEN, LB_GETTEXT, LB_GETCURSEL, LB_GETCARETINDEX};
// A combo box's focus is on its chosen item.
static constexpr ItemMessages ComboMessages = {CB_GETCOUNT, CB_GETLBTEXTLEN, CB_GETLBTEXT, CB_GETCURSEL, CB_GETCURSEL};

// The accessible object of one control: the items are answered here, the
// control itself mostly by the system's standard object. One object per
// control lives for the whole run (a client may hold it after the chooser
// has gone), so the reference count is kept but nothing is ever freed.
// COM's interfaces are C++ classes with virtual functions; that is all of
// C++ this uses. (The unnamed namespace keeps the member functions out of
// shared sections: there, GCC's partial inlining fails to build with
// -ffunction-sections, "section type conflict".)
namespace {
class AccessibleItems : public IAccessible {
public:
    // Constant, so that the objects need no constructor run at start-up
    // (the program's entry runs none).
    constexpr AccessibleItems() {}

    HWND control = nullptr;
    HWND focusOwner = nullptr;
    const ItemMessages *messages = nullptr;
    IAccessible *standard = nullptr;
    LONG references = 0;

    // ---- IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void **object) override
    {
        if (id == __uuidof(IUnknown) || id == __uuidof(IDispatch) || id == __uuidof(IAccessible)) {
            *object = static_cast<IAccessible *>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++references); }
    ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(--references); }

    // ---- IDispatch: no type information; clients call IAccessible's
    // ---- methods directly.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT *count) override
    {
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo **) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR *, UINT, LCID, DISPID *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS *, VARIANT *, EXCEPINFO *, UINT *) override
    {
        return E_NOTIMPL;
    }

    // ---- IAccessible: the items
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG *count) override
    {
        *count = Count();
        return S_OK;
    }
    // Items are simple elements, told through their parent by child id.
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch **object) override
    {
        int index;
        *object = nullptr;
        if (!ItemOf(child, &index) || index < 0)
            return E_INVALIDARG;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR *name) override { return Told(Name, child, name); }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR *value) override { return Told(Value, child, value); }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR *description) override
    {
        return Told(Description, child, description);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT *role) override
    {
        int index;
        if (!ItemOf(child, &index))
            return E_INVALIDARG;
        if (index < 0)
            return standard->get_accRole(child, role);
        role->vt = VT_I4;
        role->lVal = ROLE_SYSTEM_LISTITEM;
        return S_OK;
    }
    // As the control paints the item: selected when it is the selection,
    // focused when it has the control's focus rectangle (or, in the combo
    // box, is the chosen one) while the control has the keyboard focus.
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT *state) override
    {
        int index;
        if (!ItemOf(child, &index))
            return E_INVALIDARG;
        if (index < 0)
            return standard->get_accState(child, state);
        LONG bits = STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_FOCUSABLE;
        if (index == Ask(messages->selection))
            bits |= STATE_SYSTEM_SELECTED;
        if (index == FocusedItem())
            bits |= STATE_SYSTEM_FOCUSED;
        state->vt = VT_I4;
        state->lVal = bits;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT *focus) override
    {
        int index = FocusedItem();
        focus->vt = VT_EMPTY;
        if (index >= 0 || GetFocus() == control) {
            focus->vt = VT_I4;
            focus->lVal = index + 1; // CHILDID_SELF when no item has it
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT *selection) override
    {
        int index = Ask(messages->selection);
        selection->vt = VT_EMPTY;
        if (index >= 0 && index < Count()) {
            selection->vt = VT_I4;
            selection->lVal = index + 1;
        }
        return S_OK;
    }

    // ---- IAccessible: everything else, as the system's object answers it
    // ---- (on Windows it places the items, by their rectangles in the
    // ---- control, and acts on them)
    HRESULT STDMETHODCALLTYPE accLocation(LONG *left, LONG *top, LONG *width, LONG *height, VARIANT child) override
    {
        return standard->accLocation(left, top, width, height, child);
    }
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch **parent) override { return standard->get_accParent(parent); }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR *help) override
    {
        return standard->get_accHelp(child, help);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR *file, VARIANT child, LONG *topic) override
    {
        return standard->get_accHelpTopic(file, child, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR *shortcut) override
    {
        return standard->get_accKeyboardShortcut(child, shortcut);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR *action) override
    {
        return standard->get_accDefaultAction(child, action);
    }
    HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override { return standard->accSelect(flags, child); }
    HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT *end) override
    {
        return standard->accNavigate(direction, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT *child) override
    {
        return standard->accHitTest(x, y, child);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override
    {
        return standard->accDoDefaultAction(child);
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

private:
    int Ask(UINT message) { return static_cast<int>(SendMessageA(control, message, 0, 0)); }
    int Count() { return Ask(messages->count); }

    // The item that `child` names into *index (-1 for the control itself);
    // false when it names none.
    bool ItemOf(const VARIANT &child, int *index)
    {
        if (child.vt != VT_I4)
            return false;
        *index = child.lVal - 1;
        return child.lVal == CHILDID_SELF || (child.lVal >= 1 && child.lVal <= Count());
    }

    // The item with the focus, or -1 while the control does not have the
    // keyboard focus or is hidden (a drop-down that is closed).
    int FocusedItem()
    {
        if (GetFocus() != focusOwner || !IsWindowVisible(control))
            return -1;
        int index = Ask(messages->focus);
        return index < Count() ? index : -1;
    }

    enum Property { Name, Value, Description };

    // An item's name (its caption) and, when it is indented, its
    // description (its level); the combo box's value (the caption of its
    // chosen item). The control's own name and description, and the list's
    // value, are the standard object's; items have no value.
    HRESULT Told(Property property, const VARIANT &child, BSTR *result)
    {
        int index;
        *result = nullptr;
        if (!ItemOf(child, &index))
            return E_INVALIDARG;
        if (property == Value) {
            if (index >= 0)
                return DISP_E_MEMBERNOTFOUND;
            if (messages != &ComboMessages)
                return standard->get_accValue(child, result);
            index = Ask(messages->selection);
        } else if (index < 0) {
            return property == Name ? standard->get_accName(child, result)
                                    : standard->get_accDescription(child, result);
        }
        char item[ListItemSize];
        char text[ListItemSize] = "";
        int indent;
        ReadControlItem(control, messages->textLength, messages->text, index, item, sizeof item);
        if (property != Description)
            MarkupCaption(item, text, sizeof text);
        else if (MarkupIndent(item, &indent))
            FormatText(text, sizeof text, LevelFormat, indent / ChooserIndentStep + 1);
        else
            return DISP_E_MEMBERNOTFOUND;
        return Text(text, result);
    }

    // An ANSI text as a new string for the client, who frees it.
    static HRESULT Text(const char *text, BSTR *result)
    {
        WCHAR wide[ListItemSize];
        *result = nullptr;
        if (MultiByteToWideChar(CP_ACP, 0, text, -1, wide, ListItemSize) == 0)
            return E_FAIL;
        *result = AllocateString(wide);
        return *result ? S_OK : E_OUTOFMEMORY;
    }
};
} // namespace

static AccessibleItems Objects[ItemsControlCount];

// oleacc (and oleaut32, which it loads, for the strings) by their full
// paths in the system directory; tried once.
static bool LoadAccessibility()
{
    static bool tried;
    if (!tried) {
        tried = true;
        CreateStandard = reinterpret_cast<CreateStandardFunction>(
            SystemLibraryFunction(AccessibilityLibrary, "CreateStdAccessibleObject"));
        ResultFromObject =
            reinterpret_cast<ResultFromObjectFunction>(SystemLibraryFunction(AccessibilityLibrary, "LresultFromObject"));
        AllocateString =
            reinterpret_cast<AllocateStringFunction>(SystemLibraryFunction(AutomationLibrary, "SysAllocString"));
    }
    return CreateStandard && ResultFromObject && AllocateString;
}

bool AnswerItemsObject(ItemsControl which, HWND control, HWND focusOwner, WPARAM wParam, LPARAM lParam,
                       LRESULT *result)
{
    if (static_cast<LONG>(lParam) != OBJID_CLIENT || !LoadAccessibility())
        return false;
    AccessibleItems &object = Objects[which];
    // A new chooser has new controls: the standard object of the old ones
    // goes.
    if (object.control != control || !object.standard) {
        IAccessible *standard = nullptr;
        if (FAILED(CreateStandard(control, OBJID_CLIENT, __uuidof(IAccessible), reinterpret_cast<void **>(&standard))))
            return false;
        if (object.standard)
            object.standard->Release();
        object.standard = standard;
        object.control = control;
    }
    object.focusOwner = focusOwner;
    object.messages = which == DriveBox ? &ComboMessages : &ListMessages;
    *result = ResultFromObject(__uuidof(IAccessible), wParam, static_cast<IAccessible *>(&object));
    return true;
}
